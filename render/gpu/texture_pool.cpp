/*
 * Lends out GPU textures by exact size, usage, format and sample count, and keeps returned ones
 * idle for later frames within byte budgets. take reuses an idle texture or makes a new one,
 * trimming idle ones first when the budget would be passed; give puts it back, stamped with the
 * current frame. end_frame closes each frame: it moves the frame number on, drops what is too old
 * or was refused, and corrects the counts. A shared number raised when the GPU finishes a frame
 * tells drop whether a released texture's memory may still be in use.
 */
#include "render/gpu/texture_pool.hpp"

#include "base/log.hpp"
#include "memory/memory_ceiling.hpp"
#include "render/gpu/device/admission.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/submit_thread.hpp"
#include "render/gpu/pipelines/pipelines.hpp"

#include <algorithm>
#include <mutex>

namespace pennon_render_gpu {

using namespace pennon_webgpu;

namespace {
constexpr const char* kPoolTarget = "pennon_render_gpu::texture_pool";

// Depth 0 is taken as 1, so two descriptors that differ only in that share one pool.
TextureKey key_of(const TextureDescriptor& d) {
    return {d.size.width, d.size.height, std::max<std::uint32_t>(d.size.depth, 1), d.usage, d.format, d.sample_count};
}

// The first time in the process for each reason steady sizes were let go of first.
std::atomic<std::uint32_t>& steady_short_said() {
    static std::atomic<std::uint32_t> bits{0};
    return bits;
}
}  // namespace

// The widening to 64 bits comes first, so the whole product is computed without 32-bit overflow. A
// format with no known texel size counts 4 bytes a texel. For example, 64x48 at 4 bytes and one
// sample is 12288 bytes.
std::uint64_t TextureKey::bytes() const {
    // A transient attachment may take no memory: it counts none against the budgets.
    if (usage & TextureTransientAttachment) return 0;
    const std::uint32_t texel = bytes_per_texel(format);
    return std::uint64_t{width} * height * depth * sample_count * (texel ? texel : 4);
}

// Maps pixels with y down to clip space with y up: (0, 0) goes to (-1, 1) and (width, height) to
// (1, -1). The translation is in the last four floats. A zero side is taken as 1 so that nothing
// is divided by zero.
std::array<float, 16> view_matrix(std::uint32_t width, std::uint32_t height) {
    const float w = static_cast<float>(std::max<std::uint32_t>(width, 1));
    const float h = static_cast<float>(std::max<std::uint32_t>(height, 1));
    return {2 / w, 0, 0, 0, 0, -2 / h, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
}

// failed_requests may be null; take checks it before counting a failure there.
TexturePool::TexturePool(Settings settings, std::shared_ptr<std::atomic<std::uint32_t>> failed_requests)
    : settings_(settings), failed_requests_(std::move(failed_requests)) {}

TexturePool::~TexturePool() = default;

// The buffer and bind group are made and written on the first request for a size and reused after
// that. The 64 bytes are the matrix's 16 floats.
const Globals& TexturePool::get_globals(Descriptors& d, std::uint32_t width, std::uint32_t height) {
    auto [it, fresh] = globals_.try_emplace({width, height});
    if (fresh) {
        const auto view = view_matrix(width, height);
        it->second.buffer = d.device.create_buffer({"globals", 64, BufferUniform | BufferCopyDst, false});
        d.queue.write_buffer(it->second.buffer, 0, std::span(reinterpret_cast<const std::uint8_t*>(view.data()), 64));
        BindGroupEntry entry;
        entry.binding = 0;
        entry.buffer = it->second.buffer;
        entry.size = 64;
        it->second.bind_group = d.device.create_bind_group(drawing_state(d).layouts.globals, std::span(&entry, 1));
    }
    return it->second;
}

// Both sides must reach the window's. Until a window size is set, no key passes.
bool TexturePool::window_sized(const TextureKey& key) const {
    return window_ && key.width >= window_->first && key.height >= window_->second;
}

// Steady means taken in at least two frames running, the last of them this frame or the one
// before. A size taken in frames 4 and 5 is steady in frame 6 and no longer in frame 7. A zero
// budget turns the whole idea off.
bool TexturePool::steady(const TextureKey& key) const {
    if (settings_.steady_budget == 0) return false;
    auto it = steady_.find(key);
    if (it == steady_.end()) return false;
    return it->second.first + 1 >= frame_ && it->second.second >= 2;
}

// Adds to released only the bytes the GPU may still hold; the caller passes that sum on to the
// memory count. With gpu_done_ at 8, a texture stamped 7 belongs to finished work and adds
// nothing, while one stamped 8 adds its bytes. Later entries move down one place, so callers that
// loop by index go from the back.
void TexturePool::drop(KeyPool& pool, std::size_t at, const TextureKey& key, std::uint64_t& released) {
    Idle idle = std::move(pool.idle[at]);
    pool.idle.erase(pool.idle.begin() + static_cast<std::ptrdiff_t>(at));
    // The GPU may still use it until the work submitted so far is done.
    if (idle.stamp >= gpu_done_->load()) released += key.bytes();
    // Done while idle still owns the texture, so the address can't yet belong to another one.
    made_.erase(idle.texture.get());
}

// Returns null when the memory check or the creation fails, with nothing recorded. The record
// watches the texture without owning it, and replaces any stale one left at the same address by a
// texture its taker dropped.
pennon_webgpu::Texture TexturePool::make(Descriptors& d, const TextureKey& key, const TextureDescriptor& desc) {
    pennon_webgpu::Texture made;
    if (!d.check_memory([&] { made = d.device.create_texture(desc); })) return nullptr;
    if (made)
        made_.insert_or_assign(made.get(),
                               Made{key, CountedMemory(d.memory, key.bytes(), MemoryKind::PooledTextures), made});
    return made;
}

// These textures get a new record and don't lower out, which take_out has already done for a
// texture that left the pool. They are stamped with the current frame, as in give.
void TexturePool::take_returned() {
    for (pennon_webgpu::Texture& texture : returns_->take()) {
        if (!texture) continue;
        const TextureKey key = key_of(texture_descriptor(texture));
        made_.insert_or_assign(texture.get(),
                               Made{key, CountedMemory(count_, key.bytes(), MemoryKind::PooledTextures), texture});
        pools_[key].idle.push_back({std::move(texture), frame_});
    }
}

pennon_webgpu::Texture TexturePool::take(Descriptors& d, const TextureDescriptor& desc) {
    // Must come before take_returned, which counts the textures it adopts against count_.
    if (!count_) count_ = d.memory;
    take_returned();
    const TextureKey key = key_of(desc);
    const std::uint64_t f = frame_;
    if (settings_.steady_budget != 0) {
        // Counts the frames in a row in which this size was asked for. Further takes in the same
        // frame change nothing, and a gap starts again at 1: frames 4 and 5 give 2, then a take in
        // frame 8 gives 1.
        auto [it, fresh] = steady_.try_emplace(key, std::pair<std::uint64_t, std::uint32_t>{f, 1});
        if (!fresh) {
            auto& [last, run] = it->second;
            if (run == 0 || last + 1 < f) run = 1;
            else if (last + 1 == f && run != UINT32_MAX) ++run;
            last = f;
        }
    }
    auto found = pools_.find(key);
    if (found != pools_.end() && !found->second.idle.empty()) {
        pennon_webgpu::Texture t = std::move(found->second.idle.front().texture);
        // The last entry fills the hole, so idle is not ordered by age. Code that wants the oldest
        // has to search by stamp.
        found->second.idle.front() = std::move(found->second.idle.back());
        found->second.idle.pop_back();
        ++found->second.out;
        return t;
    }
    const std::uint64_t need = key.bytes();
    std::uint64_t idle = 0;
    for (const auto& [k, p] : pools_) idle += p.idle.size() * k.bytes();
    // The ceiling is asked at most once per take, and only if needed. trim_idle gets the same
    // optional, so both act on one answer.
    std::optional<bool> admitted;
    auto admits = [&] {
        if (!admitted) admitted = ceiling_admits_band(d, need, false, 0);
        return *admitted;
    };
    if (idle + need > settings_.idle_budget) trim_idle(d, idle, need, key, admitted);
    // A refused size is still made, but its key goes on refused_, and release_refused then drops
    // its idle textures at the frame's end. The other idle textures go now, except window-sized
    // ones and those of sizes refused before.
    if (!window_sized(key) && !admits()) {
        std::uint64_t released = 0;
        for (auto& [k, p] : pools_) {
            if (window_sized(k) || std::find(refused_.begin(), refused_.end(), k) != refused_.end()) continue;
            while (!p.idle.empty()) {
                auto oldest = std::min_element(p.idle.begin(), p.idle.end(),
                                               [](const Idle& a, const Idle& b) { return a.stamp < b.stamp; });
                drop(p, static_cast<std::size_t>(oldest - p.idle.begin()), k, released);
            }
        }
        d.memory->released.fetch_add(released);
        ++ceiling_refusals_;
        if (std::find(refused_.begin(), refused_.end(), key) == refused_.end()) refused_.push_back(key);
        admission::say_once(admission::kPooledTexture, "would pass the memory ceiling if kept",
                            "kept for this frame only, and the pool's idle textures let go of");
    }
    KeyPool& pool = pools_[key];
    pennon_webgpu::Texture made = make(d, key, desc);
    // One more try after all idle textures are let go of. If that fails too, the shortage is
    // flagged and counted and the caller gets null; out was not raised, so end_frame can remove
    // the empty pool.
    if (!made) {
        PENNON_DEBUG(kPoolTarget, "Out of GPU memory for a {}x{} texture; releasing unused textures", key.width,
                     key.height);
        release_idle();
        made = make(d, key, desc);
        if (!made) {
            d.out_of_memory.store(true);
            d.note_ran_out();
            if (failed_requests_) failed_requests_->fetch_add(1);
            if (window_sized(key)) window_failed_ = true;
            return nullptr;
        }
    }
    ++pool.out;
    return made;
}

// The address alone proves nothing, since a new texture may sit where a dropped one was. The
// record must still lead to this very texture.
void TexturePool::give(pennon_webgpu::Texture texture) {
    if (!texture) return;
    auto it = made_.find(texture.get());
    // Not made here (or made before the pool was remade): it just goes.
    if (it == made_.end() || it->second.texture.lock() != texture) return;
    const TextureKey key = it->second.key;
    KeyPool& pool = pools_[key];
    if (pool.out) --pool.out;
    pool.idle.push_back({std::move(texture), frame_});
}

// Hands the texture over for good: it leaves bytes(), and giving it back later only drops it, as
// its record is gone. Returns false for a texture this pool has no record of.
bool TexturePool::take_out(const pennon_webgpu::Texture& texture) {
    auto it = texture ? made_.find(texture.get()) : made_.end();
    if (it == made_.end() || it->second.texture.lock() != texture) return false;
    KeyPool& pool = pools_[it->second.key];
    if (pool.out) --pool.out;
    made_.erase(it);
    return true;
}

// Makes room for need bytes beside the m idle ones. Window-sized and steady textures from the last
// two frames are first set aside under budgets of their own, then the rest is dropped, oldest
// first, until it fits.
void TexturePool::trim_idle(Descriptors& d, std::uint64_t m, std::uint64_t need, const TextureKey& asked,
                            std::optional<bool>& admitted) {
    namespace ceiling = pennon_memory::memory_ceiling;
    struct Candidate {
        std::uint64_t stamp, bytes;
        bool window, steady;
        const TextureKey* key;
    };
    // One entry for each idle texture. The key pointers stay good because nothing here erases from
    // pools_.
    std::vector<Candidate> candidates;
    for (const auto& [k, p] : pools_)
        for (const Idle& i : p.idle) candidates.push_back({i.stamp, k.bytes(), window_sized(k), steady(k), &k});
    const MemoryCount& count = *d.memory;
    bool room = true;
    if (count.ceiling.load() != UINT64_MAX) room = count.in_use() + need <= count.ceiling.load();
    // The previous frame, with 0 kept at 0 so that it doesn't wrap.
    const std::uint64_t f = frame_, recent = f == 0 ? 0 : f - 1;
    std::vector<const Candidate*> kept;
    std::uint64_t window_kept = 0, steady_kept = 0;
    // Sets wanted textures aside, largest first, skipping any that would pass the budget, and
    // returns the bytes of all wanted ones. With a budget of 100 and sizes 60, 50 and 30, it keeps
    // 60 and 30, used becomes 90 and the result is 140. Here gone means off the candidate list,
    // not dropped.
    auto keep = [&](std::uint64_t budget, std::uint64_t& used, auto wanted) {
        std::vector<std::size_t> order(candidates.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return candidates[a].bytes > candidates[b].bytes; });
        std::vector<bool> gone(candidates.size(), false);
        std::uint64_t seen = 0;
        for (std::size_t i : order) {
            const Candidate& c = candidates[i];
            if (!wanted(c)) continue;
            seen += c.bytes;
            if (used + c.bytes > budget) continue;
            used += c.bytes;
            gone[i] = true;
        }
        std::vector<Candidate> left;
        for (std::size_t i = 0; i < candidates.size(); ++i)
            if (!gone[i]) left.push_back(candidates[i]);
        candidates = std::move(left);
        return seen;
    };
    if (room && settings_.window_keep != 0) {
        const std::uint64_t seen =
            keep(settings_.window_keep, window_kept, [&](const Candidate& c) { return c.window && c.stamp >= recent; });
        if (seen > 0) {
            static std::once_flag said;
            std::call_once(said, [&] {
                PENNON_INFO(kPoolTarget,
                            "Window-sized targets kept for the next frame: {} MB of {} MB at {}x{}, up to {} MB (a "
                            "quarter of the texture budget), beside {} MB for other unused textures",
                            window_kept >> 20, seen >> 20, window_ ? window_->first : 0, window_ ? window_->second : 0,
                            settings_.window_keep >> 20, settings_.idle_budget >> 20);
            });
        }
    }
    bool protect = false;
    if (settings_.steady_budget != 0) {
        static constexpr const char* kReasons[] = {
            "the GPU's memory ceiling with the new texture", "the memory backstop near or past its ceiling",
            "the system physically short of memory",
            "the memory ceiling wouldn't keep the new texture (the next join's rise kept free)"};
        // The first reason that applies wins, so the ceiling is asked about the new texture only
        // when the other three checks pass.
        int reason = -1;
        if (!room) reason = 0;
        else if (ceiling::level() != 0) reason = 1;
        else if (ceiling::physically_short()) reason = 2;
        else {
            if (!admitted) admitted = ceiling_admits_band(d, asked.bytes(), false, 0);
            if (!*admitted) reason = 3;
        }
        if (reason >= 0) {
            ++short_counts_[reason];
            const std::uint32_t bit = 1u << reason;
            // fetch_or returns the old bits, so of several threads just one logs each reason.
            if (!(steady_short_said().fetch_or(bit) & bit))
                PENNON_INFO(kPoolTarget,
                            "Steady offscreen texture sizes let go of first at a trim, short of room: {} (the first "
                            "time this run for this reason)",
                            kReasons[reason]);
        } else {
            ++steady_keeps_;
            // Window-sized ones are left out even when they didn't fit their own budget, so they
            // can't use up this one.
            keep(settings_.steady_budget, steady_kept,
                 [&](const Candidate& c) { return !c.window && c.steady && c.stamp >= recent; });
            steady_kept_bytes_ += steady_kept;
            protect = true;
        }
    }
    // What was set aside doesn't count against the idle budget. With a budget of 100, m 130, 40
    // kept and need 20, m becomes 90, and 10 more bytes have to go.
    m -= std::min(m, window_kept + steady_kept);
    if (m + need <= settings_.idle_budget) return;
    // The loop below runs from the back, so what sorts first goes last: steady textures beyond
    // their budget when protected, then the newest.
    std::stable_sort(candidates.begin(), candidates.end(), [&](const Candidate& a, const Candidate& b) {
        const bool pa = protect && a.steady && a.stamp >= recent, pb = protect && b.steady && b.stamp >= recent;
        if (pa != pb) return pa;
        return a.stamp > b.stamp;
    });
    std::uint64_t released = 0;
    for (auto it = candidates.rbegin(); it != candidates.rend() && m + need > settings_.idle_budget; ++it) {
        KeyPool& p = pools_[*it->key];
        if (p.idle.empty()) continue;
        // The oldest texture of that key goes in place of the candidate itself. Textures of one
        // key are interchangeable, so the bytes are the same.
        auto oldest = std::min_element(p.idle.begin(), p.idle.end(),
                                       [](const Idle& a, const Idle& b) { return a.stamp < b.stamp; });
        drop(p, static_cast<std::size_t>(oldest - p.idle.begin()), *it->key, released);
        m -= std::min(m, it->bytes);
    }
    d.memory->released.fetch_add(released);
}

void TexturePool::end_frame(Descriptors& d) {
    take_returned();
    const std::uint64_t f = frame_;
    // The callback holds its own reference to the number, so it can run after the pool is gone.
    // The loop only ever raises it, so a late callback for an earlier frame can't set it back.
    auto done = gpu_done_;
    auto raise = [done, f] {
        std::uint64_t v = done->load();
        while (v < f + 1 && !done->compare_exchange_weak(v, f + 1)) {}
    };
    if (d.submit_thread) d.submit_thread->add_done_callback(std::move(raise));
    else d.queue.on_submitted_work_done(std::move(raise));
    release_refused(d);
    const std::uint64_t n = frame_ = f + 1;
    std::uint64_t released = 0;
    for (auto it = pools_.begin(); it != pools_.end();) {
        auto& p = it->second;
        // A texture stays for max_idle_frames frames and goes in the next: with 2, one stamped 5
        // is kept at 7 and dropped at 8. Stamps never pass the frame number, so the difference
        // can't wrap.
        for (std::size_t i = p.idle.size(); i-- > 0;)
            if (n - p.idle[i].stamp > settings_.max_idle_frames) drop(p, i, it->first, released);
        // A pool with textures still out must stay, or their bytes would vanish from bytes().
        it = p.idle.empty() && p.out == 0 ? pools_.erase(it) : std::next(it);
    }
    // Forgets sizes not taken in the frame that just ended, so their run starts again.
    std::erase_if(steady_, [&](const auto& e) { return e.second.first + 1 < n; });
    // Textures their takers dropped instead of giving back are no longer counted.
    for (auto it = made_.begin(); it != made_.end();) {
        if (!it->second.texture.expired()) {
            ++it;
            continue;
        }
        if (auto p = pools_.find(it->second.key); p != pools_.end() && p->second.out) --p->second.out;
        it = made_.erase(it);
    }
    std::uint64_t old = 0;
    // Textures given back in the frame just ended are left out of the sum, and the loop below
    // doesn't drop them, even if they alone pass the budget.
    for (const auto& [k, p] : pools_)
        for (const Idle& i : p.idle)
            if (i.stamp < f) old += k.bytes();
    while (old > settings_.idle_budget) {
        KeyPool* best = nullptr;
        const TextureKey* best_key = nullptr;
        std::size_t best_at = 0;
        for (auto& [k, p] : pools_)
            for (std::size_t i = 0; i < p.idle.size(); ++i)
                if (p.idle[i].stamp < f && (!best || p.idle[i].stamp < best->idle[best_at].stamp)) {
                    best = &p;
                    best_key = &k;
                    best_at = i;
                }
        if (!best) break;
        old -= std::min(old, best_key->bytes());
        drop(*best, best_at, *best_key, released);
    }
    d.memory->released.fetch_add(released);
}

// A key stays on the list while any of its textures is out, so one given back later goes at that
// frame's end. Once none is out, the size is free to be pooled again.
void TexturePool::release_refused(Descriptors& d) {
    std::uint64_t released = 0;
    std::vector<TextureKey> kept;
    for (const TextureKey& k : refused_) {
        auto it = pools_.find(k);
        if (it == pools_.end()) continue;
        while (!it->second.idle.empty()) drop(it->second, it->second.idle.size() - 1, k, released);
        if (it->second.out != 0) kept.push_back(k);
    }
    refused_ = std::move(kept);
    d.memory->released.fetch_add(released);
}

// Drops idle textures that a trim might have set aside. Whether a size is steady is judged by the
// current frame.
void TexturePool::release_kept() {
    std::uint64_t released = 0;
    for (auto& [k, p] : pools_)
        if (window_sized(k) || steady(k))
            while (!p.idle.empty()) drop(p, p.idle.size() - 1, k, released);
    if (count_) count_->released.fetch_add(released);
}

// Drops idle textures until the pool is at most cap bytes over allowance, and returns the bytes
// dropped. With 100 bytes held, an allowance of 60, a cap of 10 and textures of 20, the excess
// goes 40, 20, 0 and the result is 40. Textures that are out count in the excess but can't be
// dropped, so it may stop short.
std::uint64_t TexturePool::release_idle_to(std::uint64_t allowance, std::uint64_t cap) {
    std::uint64_t excess = bytes() > allowance ? bytes() - allowance : 0, gone = 0, released = 0;
    while (excess > cap) {
        KeyPool* best = nullptr;
        const TextureKey* best_key = nullptr;
        std::size_t best_at = 0;
        for (auto& [k, p] : pools_)
            for (std::size_t i = 0; i < p.idle.size(); ++i) {
                if (best) {
                    const std::uint64_t s = p.idle[i].stamp, bs = best->idle[best_at].stamp;
                    // Oldest first, and among equal stamps the larger, so that fewer have to go.
                    if (s > bs || (s == bs && k.bytes() <= best_key->bytes())) continue;
                }
                best = &p;
                best_key = &k;
                best_at = i;
            }
        if (!best) break;
        const std::uint64_t n = best_key->bytes();
        drop(*best, best_at, *best_key, released);
        excess -= std::min(excess, n);
        gone += n;
    }
    if (count_) count_->released.fetch_add(released);
    return gone;
}

// Returned textures are adopted first so that they go too. Pools stay in place, empty, until
// end_frame removes them.
void TexturePool::release_idle() {
    take_returned();
    std::uint64_t released = 0;
    for (auto& [k, p] : pools_)
        while (!p.idle.empty()) drop(p, p.idle.size() - 1, k, released);
    if (count_) count_->released.fetch_add(released);
}

// Drops a single texture and returns false when none is idle, so a caller can repeat it until it
// has enough room.
bool TexturePool::release_oldest() {
    take_returned();
    KeyPool* best = nullptr;
    const TextureKey* best_key = nullptr;
    std::size_t best_at = 0;
    for (auto& [k, p] : pools_)
        for (std::size_t i = 0; i < p.idle.size(); ++i)
            if (!best || p.idle[i].stamp < best->idle[best_at].stamp) {
                best = &p;
                best_key = &k;
                best_at = i;
            }
    if (!best) return false;
    std::uint64_t released = 0;
    drop(*best, best_at, *best_key, released);
    if (count_) count_->released.fetch_add(released);
    return true;
}

// Counts idle textures and those still out. One its taker dropped without giving back stays in the
// sum until end_frame notices.
std::uint64_t TexturePool::bytes() const {
    std::uint64_t n = 0;
    for (const auto& [k, p] : pools_) n += (p.idle.size() + p.out) * k.bytes();
    return n;
}

std::size_t TexturePool::idle_count() const {
    std::size_t n = 0;
    for (const auto& [k, p] : pools_) n += p.idle.size();
    return n;
}

// Only what could be let go of at once; textures that are out are not in it.
std::uint64_t TexturePool::idle_bytes() const {
    std::uint64_t n = 0;
    for (const auto& [k, p] : pools_) n += p.idle.size() * k.bytes();
    return n;
}

}  // namespace pennon_render_gpu
