/*
 * Parses selected tags of a movie on background threads, so that the main thread can pick up
 * finished results as it walks the same tags. The first thread lists the tags, may start more
 * workers, and then works like them: each claims the next index, parses that tag and stores the
 * result. Every listed tag has an atomic state that both sides change to claim it, so a tag is
 * handled by either a worker or the main thread. When take returns none, the caller parses the tag
 * itself. Workers hold the Preparse weakly between tags and stop once it is gone.
 */
#include "core/common/preparse.hpp"

#include <cstring>
#include <thread>

#include "base/log.hpp"
#include "base/try.hpp"
#include "platform/cpu.hpp"
#include "platform/thread.hpp"
#include "swf/avm2/read.hpp"
#include "swf/read.hpp"
#include "swf/tag_code.hpp"

namespace pennon_common::preparse {

namespace {

constexpr const char* kPreparseTarget = "pennon_common::preparse";
constexpr std::size_t kTagsPerThread = 64;
// Counts the coordinating thread too, so it starts at most two more.
constexpr unsigned kThreadsPerMovie = 3;

// Shared by all movies in the process; each running thread holds one share of it.
std::atomic<unsigned> g_running{0};
std::atomic<std::uint64_t> g_started{0};
// Zero means that the real processor count is used.
std::atomic<unsigned> g_processor_override{0};
// Lets workers skip the hook's mutex while no hook is set.
std::atomic<bool> g_hook_installed{false};

std::mutex& hook_mutex() {
    // Allocated once and never destroyed, so a detached thread can still lock it while the process
    // tears down its statics.
    static auto* m = new std::mutex;
    return *m;
}
std::atomic<std::uint64_t> g_take_waits{0};

std::function<void(std::uint8_t)>& claim_hook() {
    static auto* h = new std::function<void(std::uint8_t)>;
    return *h;
}

// Takes one share of the process-wide count when the limit allows.
bool acquire_share() {
    unsigned limit = thread_limit();
    // The old value decides. With a limit of 2 and two shares held, the caller reads 2, takes its
    // step back and fails; testing before adding would let two callers both take the last share.
    if (g_running.fetch_add(1, std::memory_order_acq_rel) >= limit) {
        g_running.fetch_sub(1, std::memory_order_acq_rel);
        return false;
    }
    return true;
}

void release_share() { g_running.fetch_sub(1, std::memory_order_acq_rel); }

// About 20-100 microseconds of waiting before a take sleeps.
constexpr int kSpins = 2048;

inline void cpu_relax() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Tells which results live in the shapes_ array instead of the results_ map. Morph shapes are not
// among them and go to the map.
bool is_shape(std::uint8_t code) {
    return code == static_cast<std::uint8_t>(swf::TagCode::DefineShape) ||
           code == static_cast<std::uint8_t>(swf::TagCode::DefineShape2) ||
           code == static_cast<std::uint8_t>(swf::TagCode::DefineShape3) ||
           code == static_cast<std::uint8_t>(swf::TagCode::DefineShape4);
}

// Must agree with the codes parse_tag handles: a code listed here but unknown there would be
// claimed only to fail.
bool listed(std::uint16_t raw, bool include_abc) {
    auto code = swf::tag_code_from_u16(raw);
    if (!code) return false;
    switch (*code) {
        case swf::TagCode::DefineShape:
        case swf::TagCode::DefineShape2:
        case swf::TagCode::DefineShape3:
        case swf::TagCode::DefineShape4:
        case swf::TagCode::DefineMorphShape:
        case swf::TagCode::DefineMorphShape2:
        case swf::TagCode::DefineFont2:
        case swf::TagCode::DefineFont3: return true;
        case swf::TagCode::DoAbc:
        case swf::TagCode::DoAbc2: return include_abc;
        default: return false;
    }
}

}  // namespace

// The code the background threads run. The first thread enters through coordinate, the others
// through run, and both parse tags in run's loop. A weak pointer is passed along so that a running
// thread does not by itself keep the Preparse alive.
struct Worker {
    static void run(std::weak_ptr<Preparse> weak, SharedBytes data, std::uint8_t version);
    static void coordinate(std::weak_ptr<Preparse> weak, SharedBytes data, std::uint8_t version, bool include_abc);
    // A value in coordinator_abc makes the new thread the coordinator and carries its include_abc;
    // none makes it a plain worker. The caller must already hold a share of the count.
    static bool spawn(std::weak_ptr<Preparse> weak, SharedBytes data, std::uint8_t version,
                      std::optional<bool> coordinator_abc);
    static void finish_tag(Preparse& p, std::size_t index, std::optional<Preparsed> result);
};

std::expected<CompactFont, swf::Error> CompactFont::read(std::span<const std::uint8_t> body, std::uint8_t swf_version,
                                                         std::uint8_t font_version) {
    swf::read::Reader full(body, swf_version);
    // This first pass decides whether the font is accepted, and its error is the one returned. The
    // second pass starts again from the beginning of the body; if it fails, the first result is
    // used with has_glyph_data false.
    auto parsed = PENNON_TRY(full.read_define_font_2_inner(font_version, true));
    swf::read::Reader raw(body, swf_version);
    auto compact = raw.read_define_font_2_inner(font_version, false);
    if (compact) return CompactFont{std::move(*compact), true};
    return CompactFont{std::move(parsed), false};
}

// Turns the stored offsets back into spans. They count from the start of the tag body, so body
// must hold the same bytes that were parsed, and the result points into it. Offsets and the name's
// length are clamped: with a body of 6 bytes, name_offset 3 and name_len 5, the name gets the last
// 3 bytes. A glyph's span runs from its offset to the end of the body.
CompactFont OffsetFont::with_body(std::span<const std::uint8_t> body) const {
    CompactFont out{font, glyph_offsets.has_value()};
    out.font.name =
        body.subspan(std::min<std::size_t>(name_offset, body.size()))
            .first(std::min<std::size_t>(name_len, body.size() - std::min<std::size_t>(name_offset, body.size())));
    if (glyph_offsets) {
        out.font.glyph_data.reserve(glyph_offsets->size());
        for (std::uint32_t off : *glyph_offsets)
            out.font.glyph_data.push_back(body.subspan(std::min<std::size_t>(off, body.size())));
    }
    return out;
}

namespace {

// Offsets of the font's ranges from the start of `body`; none when a range
// does not lie in it.
std::optional<OffsetFont> to_offsets(CompactFont f, std::span<const std::uint8_t> body) {
    auto base = reinterpret_cast<std::uintptr_t>(body.data());
    auto offset_of = [&](std::span<const std::uint8_t> r) -> std::optional<std::uint64_t> {
        auto p = reinterpret_cast<std::uintptr_t>(r.data());
        // An empty range with no pointer has no place in the body; offset 0 stands for it instead
        // of failing the whole font.
        if (r.empty() && r.data() == nullptr) return 0;
        if (p < base) return std::nullopt;
        return static_cast<std::uint64_t>(p - base);
    };
    OffsetFont out;
    auto name = offset_of(f.font.name);
    // Offsets are kept in 32 bits, so a larger one gives up the result rather than being cut off.
    if (!name || *name > UINT32_MAX) return std::nullopt;
    out.name_offset = static_cast<std::uint32_t>(*name);
    out.name_len = static_cast<std::uint32_t>(f.font.name.size());
    // Without glyph data glyph_offsets stays unset, which with_body turns back into has_glyph_data
    // false.
    if (f.has_glyph_data) {
        std::vector<std::uint32_t> offs;
        offs.reserve(f.font.glyph_data.size());
        for (auto g : f.font.glyph_data) {
            auto o = offset_of(g);
            if (!o || *o > UINT32_MAX) return std::nullopt;
            offs.push_back(static_cast<std::uint32_t>(*o));
        }
        out.glyph_offsets = std::move(offs);
    }
    out.font = std::move(f.font);
    // The spans are cleared once their offsets are taken, so the stored font keeps no name or
    // glyph pointers into the body.
    out.font.name = {};
    out.font.glyph_data.clear();
    return out;
}

}  // namespace

std::optional<Preparsed> parse_tag(std::uint8_t code, std::span<const std::uint8_t> bytes, std::uint8_t swf_version) {
    auto shape = [&](std::uint8_t v) -> std::optional<Preparsed> {
        swf::read::Reader r(bytes, swf_version);
        auto s = r.read_define_shape(v);
        if (!s) return std::nullopt;
        // Only the id, the two bounds and whether the shape has content are kept; the parsed shape
        // itself is dropped.
        return ShapeSummary{s->id, s->shape_bounds, s->edge_bounds, !s->shape.empty()};
    };
    auto morph = [&](std::uint8_t v) -> std::optional<Preparsed> {
        swf::read::Reader r(bytes, swf_version);
        auto m = r.read_define_morph_shape(v);
        if (!m) return std::nullopt;
        return Preparsed(std::move(*m));
    };
    auto font = [&](std::uint8_t v) -> std::optional<Preparsed> {
        auto f = CompactFont::read(bytes, swf_version, v);
        if (!f) return std::nullopt;
        auto o = to_offsets(std::move(*f), bytes);
        if (!o) return std::nullopt;
        return Preparsed(std::move(*o));
    };
    switch (code) {
        case 2: return shape(1);
        case 22: return shape(2);
        case 32: return shape(3);
        case 83: return shape(4);
        case 46: return morph(1);
        case 84: return morph(2);
        case 48: return font(2);
        case 75: return font(3);
        case 72:
        case 82: {
            // Expects bare ABC data for both codes. For code 82 build_tag_list has already moved
            // the start past the flags and the name.
            swf::avm2::read::Reader r(bytes);
            auto abc = r.read();
            if (!abc) return std::nullopt;
            return Preparsed(std::move(*abc));
        }
        default: return std::nullopt;
    }
}

// Walks the tag headers once and collects the wanted bodies. Each header takes at least 2 bytes,
// so the offsets strictly rise, which the binary searches in take and run depend on. A cut-off tag
// ends the walk, and the entries found before it are kept.
TagList build_tag_list(std::span<const std::uint8_t> data, bool include_abc) {
    TagList list;
    // Offsets and lengths are 32-bit, so a stream of 4 GiB or more gets an empty list.
    if (static_cast<std::uint64_t>(data.size()) >= (std::uint64_t{1} << 32)) return list;
    struct Entry {
        std::uint32_t offset, len;
        std::uint8_t code;
    };
    std::vector<Entry> entries;
    std::size_t pos = 0;
    // pos never passes data.size(), because each body is checked to fit before pos moves over it,
    // so the subtraction cannot wrap.
    while (data.size() - pos >= 2) {
        // The low 6 bits are the length and the upper 10 the code: 0x0094 is code 2 with 20 bytes.
        auto word = static_cast<std::uint16_t>(data[pos] | (data[pos + 1] << 8));
        std::uint16_t code = word >> 6;
        std::uint32_t len = word & 0x3F;
        std::size_t header = 2;
        // A length field of 63 says that the real length follows in 4 more bytes, so 0x00BF is
        // code 2 with a 6-byte header.
        if (len == 0x3F) {
            if (data.size() - pos < 6) break;
            std::memcpy(&len, data.data() + pos + 2, 4);
            header = 6;
        }
        if (code == 0) break;
        std::size_t body = pos + header;
        if (len > data.size() - body) break;
        if (listed(code, include_abc)) {
            std::uint32_t off = static_cast<std::uint32_t>(body);
            std::uint32_t n = len;
            bool keep = true;
            if (code == 82) {
                // DoAbc2: flags, then a NUL-terminated name, then the ABC bytes.
                keep = false;
                if (len >= 4) {
                    // With len 10 and a two-letter name, the NUL is at i = 6: the ABC data starts
                    // 7 bytes into the body and is 3 bytes long. A tag without a NUL is left out,
                    // but the walk goes on behind it.
                    for (std::uint32_t i = 4; i < len; ++i) {
                        if (data[body + i] == 0) {
                            off = static_cast<std::uint32_t>(body + i + 1);
                            n = len - (i + 1);
                            keep = true;
                            break;
                        }
                    }
                }
            }
            if (keep) entries.push_back({off, n, static_cast<std::uint8_t>(code)});
        }
        // Steps by the whole tag length, not by n, which may have been shortened for code 82.
        pos = body + len;
    }
    list.size = entries.size();
    // The state in each tag is atomic, so the array is allocated at its final size and filled in
    // place.
    list.tags = std::make_unique<Tag[]>(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        list.tags[i].offset = entries[i].offset;
        list.tags[i].len = entries[i].len;
        list.tags[i].code = entries[i].code;
    }
    return list;
}

std::size_t Preparse::stored() const {
    std::lock_guard lock(mutex_);
    std::size_t n = results_.size();
    // Shape results are not in the map; a slot in shapes_ counts only while its tag's state is
    // Parsed. The lock keeps finish_tag from settling a tag during the count.
    if (const TagList* list = tag_list(); list && shapes_) {
        for (std::size_t i = 0; i < list->size; ++i)
            if (is_shape(list->tags[i].code) && list->tags[i].state.load(std::memory_order_acquire) == state::Parsed)
                ++n;
    }
    return n;
}

// Hands over the background result for a tag, waiting if a worker is in the middle of it. The span
// must point into data, since its position there is the lookup key. A result can be taken once,
// because every path that reaches a listed tag leaves its state at Done.
std::optional<Preparsed> Preparse::take(std::span<const std::uint8_t> data, std::span<const std::uint8_t> tag) {
    // Compared as integers, since ordering pointers into unrelated buffers has no defined meaning.
    auto base = reinterpret_cast<std::uintptr_t>(data.data());
    auto first = reinterpret_cast<std::uintptr_t>(tag.data());
    if (tag.data() == nullptr || first < base || first - base > data.size() ||
        tag.size() > data.size() - (first - base))
        return std::nullopt;
    std::uint64_t offset = first - base;
    // Only the main thread takes, so a plain store keeps the furthest offset.
    if (offset > reached_.load(std::memory_order_relaxed)) reached_.store(offset, std::memory_order_relaxed);
    const TagList* list = tag_list();
    if (!list) return std::nullopt;
    std::size_t lo = 0, hi = list->size;
    // The main thread mostly moves forward, so the position of the last lookup is tried before
    // searching. With offsets 10, 50 and 90 and hint_ at 0, a request for 50 lies between entries
    // 0 and 1 and gives index 1; a request for 30 also gives 1 and is turned down by the exact
    // comparison below.
    if (hint_ < list->size && list->tags[hint_].offset <= offset &&
        (hint_ + 1 == list->size || list->tags[hint_ + 1].offset >= offset)) {
        lo = list->tags[hint_].offset == offset ? hint_ : hint_ + 1;
    } else {
        while (lo < hi) {
            std::size_t mid = lo + (hi - lo) / 2;
            if (list->tags[mid].offset < offset) lo = mid + 1;
            else hi = mid;
        }
    }
    hint_ = lo;
    // The length must match as well. For code 82 that means the caller passes the ABC bytes after
    // the name, not the whole tag body.
    if (lo >= list->size || list->tags[lo].offset != offset || list->tags[lo].len != tag.size()) return std::nullopt;
    Tag& t = list->tags[lo];
    std::uint8_t expected = state::Pending;
    // Still Pending: the main thread claims the tag, and a worker that reaches it later fails its
    // own exchange and moves on. Waiting here would gain nothing, as no parse has begun.
    if (t.state.compare_exchange_strong(expected, state::Done, std::memory_order_acq_rel)) return std::nullopt;
    if (expected == state::Done) return std::nullopt;
    // A main thread that walks as fast as the workers finds its tag being
    // parsed at almost every step; the parse takes microseconds, so it spins
    // for a while before it sleeps (sleeping and waking cost more than that).
    for (int spin = 0; spin < kSpins && t.state.load(std::memory_order_acquire) == state::Parsing; ++spin) cpu_relax();
    // A settled shape needs no mutex. The acquiring read of the state pairs with the releasing
    // store in finish_tag, so the slot written before that store is visible here.
    if (shapes_ && is_shape(t.code) && t.state.load(std::memory_order_acquire) != state::Parsing) {
        std::uint8_t was = t.state.exchange(state::Done, std::memory_order_acq_rel);
        if (was != state::Parsed) return std::nullopt;
        return Preparsed(shapes_[lo]);
    }
    std::unique_lock lock(mutex_);
    if (t.state.load(std::memory_order_acquire) == state::Parsing) g_take_waits.fetch_add(1, std::memory_order_relaxed);
    ++waiters_;
    // finish_tag changes the state under this same mutex, so the change cannot slip in between the
    // test and the sleep. waiters_ is guarded by it too and tells the worker whether a wake-up is
    // needed.
    cv_.wait(lock, [&] { return t.state.load(std::memory_order_acquire) != state::Parsing; });
    --waiters_;
    std::uint8_t was = t.state.exchange(state::Done, std::memory_order_acq_rel);
    // Done here means that the worker's parse failed.
    if (was != state::Parsed) return std::nullopt;
    if (shapes_ && is_shape(t.code)) return Preparsed(shapes_[lo]);
    auto it = results_.find(static_cast<std::uint32_t>(lo));
    if (it == results_.end()) return std::nullopt;
    Preparsed out = std::move(it->second);
    results_.erase(it);
    // Erasing the last entry leaves the map's bucket array allocated; swapping with a fresh map
    // releases it.
    if (results_.empty()) std::unordered_map<std::uint32_t, Preparsed>().swap(results_);
    return out;
}

// Settles a claimed tag. The result is stored before the state changes, because take reads it as
// soon as it sees Parsed. A missing result goes straight to Done, which ends a waiting take with
// none.
void Worker::finish_tag(Preparse& p, std::size_t index, std::optional<Preparsed> result) {
    bool wake;
    {
        Tag& t = p.list_.load(std::memory_order_acquire)->tags[index];
        auto* shape = result ? std::get_if<ShapeSummary>(&*result) : nullptr;
        // The slot belongs to this worker until the state says Parsed.
        if (shape && p.shapes_) p.shapes_[index] = *shape;
        std::lock_guard lock(p.mutex_);
        if (result) {
            if (!(shape && p.shapes_))
                p.results_.insert_or_assign(static_cast<std::uint32_t>(index), std::move(*result));
            t.state.store(state::Parsed, std::memory_order_release);
        } else {
            t.state.store(state::Done, std::memory_order_release);
        }
        // Read under the lock, while the notification comes after it, so a woken thread does not
        // run straight into a held mutex.
        wake = p.waiters_ > 0;
    }
    if (wake) p.cv_.notify_all();
}

void Worker::run(std::weak_ptr<Preparse> weak, SharedBytes data, std::uint8_t version) {
    for (;;) {
        // Locked anew for each tag, so once the owner drops the Preparse this thread stops after
        // at most the tag in hand.
        std::shared_ptr<Preparse> p = weak.lock();
        if (!p) return;
        const TagList* list = p->tag_list();
        if (!list) return;
        // Each index is handed out once, so workers do not compete for the same tag; only the main
        // thread can still get there first.
        std::size_t i = p->next_.fetch_add(1, std::memory_order_acq_rel);
        if (i >= list->size) return;
        Tag& t = list->tags[i];
        const std::uint64_t reached = p->reached_.load(std::memory_order_relaxed);
        if (t.offset < reached) {
            // The main thread is past this tag: move the claims to where it is.
            std::size_t lo = i, hi = list->size;
            while (lo < hi) {
                std::size_t mid = lo + (hi - lo) / 2;
                if (list->tags[mid].offset < reached) lo = mid + 1;
                else hi = mid;
            }
            std::size_t cur = p->next_.load(std::memory_order_relaxed);
            // Only ever raises next_: if another worker has already moved it to lo or further, the
            // loop ends without writing.
            while (cur < lo && !p->next_.compare_exchange_weak(cur, lo, std::memory_order_acq_rel)) {}
            continue;
        }
        std::uint8_t expected = state::Pending;
        if (!t.state.compare_exchange_strong(expected, state::Parsing, std::memory_order_acq_rel)) continue;
        // Once claimed, the tag is always settled: a failure of any kind marks
        // it failed and wakes a waiting take, which then leaves the tag to the
        // main thread's own parse.
        std::optional<Preparsed> result;
        try {
            if (g_hook_installed.load(std::memory_order_acquire)) {
                // Copied under the mutex and called after its release, so a hook that blocks does
                // not hold up other workers or set_claim_hook.
                std::function<void(std::uint8_t)> hook;
                {
                    std::lock_guard lock(hook_mutex());
                    hook = claim_hook();
                }
                if (hook) hook(t.code);
            }
            auto bytes = std::span<const std::uint8_t>(*data).subspan(t.offset, t.len);
            result = parse_tag(t.code, bytes, version);
        } catch (...) {
            result.reset();
        }
        finish_tag(*p, i, std::move(result));
    }
}

// Builds the tag list on this background thread, so start does not make its caller wait for it.
// Until the list is published, take finds none and the main thread parses for itself.
void Worker::coordinate(std::weak_ptr<Preparse> weak, SharedBytes data, std::uint8_t version, bool include_abc) {
    std::size_t threads = 0;
    {
        std::shared_ptr<Preparse> p = weak.lock();
        if (!p) return;
        if (!p->tag_list()) {
            p->owned_list_ = std::make_unique<TagList>(build_tag_list(*data, include_abc));
            // The slots start uninitialized, which is allowed because one is read only after its
            // tag's state says Parsed.
            p->shapes_ = std::make_unique_for_overwrite<ShapeSummary[]>(p->owned_list_->size);
            // Stored last: whoever sees the list through this pointer also sees the finished tags
            // and shapes_.
            p->list_.store(p->owned_list_.get(), std::memory_order_release);
        }
        // Rounds up: 64 tags ask for one thread, 65 for two, and 200 for four, which the loop
        // below cuts to three.
        threads = (p->tag_list()->size + kTagsPerThread - 1) / kTagsPerThread;
    }
    if (threads >= 2) {
        // Starts at 1 because this thread is the first worker. A share that cannot be had just
        // means fewer helpers.
        for (std::size_t k = 1; k < std::min<std::size_t>(threads, kThreadsPerMovie); ++k) {
            if (!acquire_share()) continue;
            if (!spawn(weak, data, version, std::nullopt)) release_share();
        }
    }
    run(std::move(weak), std::move(data), version);
}

bool Worker::spawn(std::weak_ptr<Preparse> weak, SharedBytes data, std::uint8_t version,
                   std::optional<bool> coordinator_abc) {
    try {
        std::thread thread([weak = std::move(weak), data = std::move(data), version, coordinator_abc]() mutable {
            // On success the share belongs to the new thread, and this destructor returns it
            // however the body ends. When spawn reports false no thread ran, so the caller must
            // release the share.
            struct Share {
                ~Share() { release_share(); }
            } share;
            (void)pennon_platform::set_current_thread_name("pennon-preparse");
            // An exception leaving a thread's function would end the process.
            try {
                if (coordinator_abc) coordinate(std::move(weak), std::move(data), version, *coordinator_abc);
                else run(std::move(weak), std::move(data), version);
            } catch (...) {
                // Whatever is left unparsed is parsed by the main thread.
            }
        });
        thread.detach();
        g_started.fetch_add(1, std::memory_order_relaxed);
        return true;
    } catch (const std::system_error& e) {
        PENNON_WARN(kPreparseTarget, "Couldn't start parsing tags in the background: {}", e.what());
        return false;
    }
}

// A false return means that no thread was started and no share is held.
bool start(const std::shared_ptr<Preparse>& preparse, SharedBytes data, std::uint8_t swf_version, bool include_abc) {
    if (!acquire_share()) return false;
    if (!Worker::spawn(preparse, std::move(data), swf_version, include_abc)) {
        release_share();
        return false;
    }
    return true;
}

unsigned thread_limit_for(unsigned processors) {
    // Zero is handled first because subtracting 1 from it would wrap to a huge number and clamp to
    // 6. Otherwise one processor is left free: 1 gives 1, 4 gives 3, and 16 gives 6.
    if (processors == 0) return 1;
    return std::clamp(processors - 1, 1u, 6u);
}

// Worked out afresh for every share, so a changed override applies from the next attempt on.
unsigned thread_limit() {
    unsigned n = g_processor_override.load(std::memory_order_relaxed);
    if (n == 0) n = pennon_platform::usable_cpu_count();
    return thread_limit_for(n);
}

unsigned running_threads() { return g_running.load(std::memory_order_acquire); }
std::uint64_t threads_started() { return g_started.load(std::memory_order_relaxed); }

namespace testing {
void set_processor_count(unsigned n) { g_processor_override.store(n, std::memory_order_relaxed); }
void set_claim_hook(std::function<void(std::uint8_t)> hook) {
    std::lock_guard lock(hook_mutex());
    // Flag and function change under one lock; a worker that sees the flag early waits for the
    // mutex and then copies the new hook.
    g_hook_installed.store(static_cast<bool>(hook), std::memory_order_release);
    claim_hook() = std::move(hook);
}
std::uint64_t take_waits() { return g_take_waits.load(std::memory_order_relaxed); }
}  // namespace testing

}  // namespace pennon_common::preparse
