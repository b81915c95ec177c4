/*
 * Decides how a frame's bitmap-cache entries are drawn: not at all, as plain copies, in damaged
 * rectangles, cut into parts for several threads, or whole. The planner sorts the entries into
 * levels, compares an entry with the record its bitmap kept from the last drawing, and stores a
 * new record for the next comparison. Big caches needing a full redraw are set aside and settled
 * last, level by level, since cutting one up or drawing several side by side is weighed over the
 * group. Planning must follow drawing order, because an entry looks up the damage of those planned
 * before it.
 */
#include "render/software/backend/entry_planning.hpp"

#include "base/log.hpp"
#include "memory/alloc_admission.hpp"
#include "memory/memory_tokens.hpp"
#include "render/filters.hpp"
#include "render/software/backend/core_kinds.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"
#include "render/software/strip/strata_runs.hpp"
#include "swf/value_types.hpp"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace pennon_render_software {

using pennon_render::BitmapCacheEntry;
using pennon_render::CommandList;
using pennon_render::damage::Damage;
using pennon_render::damage::DrawnFrame;
using pennon_render::damage::Rect;
using pennon_render::damage::Redraw;

namespace {

constexpr const char* kEntryPlanningTarget = "pennon_render_software";
// Pixels from which a cache may be cut up or given its own thread: 256 by 256 is just enough, 300
// by 200 (60000) is not.
constexpr std::uint64_t kSpreadFromPixels = 65536;
// From this area on, such as 100 by 100, damage rectangles are used; a smaller cache that changed
// is drawn whole.
constexpr std::uint64_t kDamagedFromPixels = 10000;
// In bytes, 1 MiB: less scratch than this is held without asking for admission.
constexpr std::uint64_t kScratchAdmittedFrom = 1 << 20;
constexpr std::uint64_t kFnvPrime = 0x100000001B3ull;

using Links = std::optional<std::optional<std::vector<std::uint8_t>>>;  // outer: computed yet

// Computes the links on first use and keeps them, also when the answer is none. The commands must
// still be in the list at that first call, so it has to come before they are moved away.
const std::optional<std::vector<std::uint8_t>>& links_of(Links& links, const CommandList& commands) {
    if (!links) links = strata::run_links(commands.commands());
    return *links;
}

// The marks only view the vector, so the links must outlive whatever uses them.
engine::LinkMarks marks_of(const std::optional<std::vector<std::uint8_t>>& links) {
    if (!links) return std::nullopt;
    return std::span<const std::uint8_t>(*links);
}

std::uint64_t pixels(const SoftBitmap& b) { return std::uint64_t{b.width()} * b.height(); }

// Order counts. Shared filters match by pointer, which also pairs two nulls; a null against a
// filter is a difference, and only two real filters are compared by value.
bool same_filters(const std::vector<std::shared_ptr<const pennon_render::Filter>>& a,
                  const std::vector<std::shared_ptr<const pennon_render::Filter>>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        if (!a[i] || !b[i] || !(*a[i] == *b[i])) return false;
    }
    return true;
}

// Edges are half-open: 0..10 and 10..20 touch without overlapping, and an empty rectangle overlaps
// nothing.
bool overlaps(const Rect& a, const Rect& b) {
    return std::max(a.x_min, b.x_min) < std::min(a.x_max, b.x_max) &&
           std::max(a.y_min, b.y_min) < std::min(a.y_max, b.y_max);
}

// A big cache that may be drawn whole on its own thread.
struct HeldWhole {
    std::optional<DrawnFrame> frame;  // none: the stored record's frame
    Links links;
    // Index into the planned list, not into the entries handed in: unchanged entries are left out
    // of the plan, so the two drift apart.
    std::size_t index = 0;
    std::uint32_t level = 0;
};

}  // namespace

namespace engine {

// Gives an entry a level one above the highest earlier entry whose bitmap it draws, then sorts by
// level. With A, B drawing A, and C independent, the levels are 0, 1, 0 and the order becomes A,
// C, B.
DrawingOrder in_drawing_order(const std::vector<BitmapCacheEntry>& entries) {
    DrawingOrder out;
    const std::size_t n = entries.size();
    out.order.resize(n);
    for (std::size_t i = 0; i < n; ++i) out.order[i] = i;
    out.levels.assign(n, 0);
    if (n < 2) return out;
    std::map<const void*, std::size_t> position;
    for (std::size_t i = 0; i < n; ++i) position[entries[i].handle.get()] = i;  // later ones win
    std::vector<std::uint32_t> level(n, 0);
    bool kept = true;
    for (std::size_t l = 0; l < n && kept; ++l) {
        entries[l].commands.for_each_drawn(
            [&](const pennon_render::BitmapHandle& b) {
                auto it = position.find(b.get());
                if (it == position.end()) return;
                const std::size_t k = it->second;
                if (k < l) {
                    level[l] = std::max(level[l], level[k] + 1);
                } else if (k > l) {
                    // This entry draws a bitmap that is only made later in the list, so it reads
                    // the pixels from before that drawing. Sorting could change which pixels it
                    // sees, so the given order has to stand.
                    kept = false;
                }
            },
            [](const pennon_render::ShapeHandle&) {});
    }
    if (!kept) {
        out.kept = false;
        // A level of its own for each entry keeps any two from being drawn side by side.
        for (std::size_t i = 0; i < n; ++i) out.levels[i] = static_cast<std::uint32_t>(i);
        return out;
    }
    // Stable, so entries of one level keep the order they came in.
    std::stable_sort(out.order.begin(), out.order.end(),
                     [&](std::size_t a, std::size_t b) { return level[a] < level[b]; });
    for (std::size_t i = 0; i < n; ++i) out.levels[i] = level[out.order[i]];
    return out;
}

// Answers true the first time a reason is met in the process, so that a message is logged once per
// reason and not once per frame. No reason stands for spreading being on. The key is copied
// because the view may not outlive the call.
bool spread_first_seen(std::optional<std::string_view> reason) {
    static std::mutex lock;
    static auto* seen = new std::vector<std::optional<std::string>>();  // never destroyed
    std::lock_guard g(lock);
    std::optional<std::string> key;
    if (reason) key = std::string(*reason);
    if (std::find(seen->begin(), seen->end(), key) != seen->end()) return false;
    seen->push_back(std::move(key));
    return true;
}

}  // namespace engine

// Tells whether a cache is big enough and the machine suited to dividing it. The size is tested
// first, so small caches neither read the core kinds nor log anything. Spreading needs two threads
// and cores known to be of one kind; an unreadable kind counts as a no.
bool may_spread(std::size_t threads, std::uint32_t width, std::uint32_t height) {
    if (std::uint64_t{width} * height < kSpreadFromPixels) return false;
    const auto& kinds = cpus::core_kinds();
    if (threads >= 2 && kinds.kind == cpus::CoreKinds::Kind::One) {
        if (engine::spread_first_seen(std::nullopt)) {
            PENNON_INFO(kEntryPlanningTarget, "Big caches spread over the raster threads: on ({} threads; {})", threads,
                        kinds.describe());
        }
        return true;
    }
    std::string_view reason = threads < 2 ? "one raster thread"
                              : kinds.kind == cpus::CoreKinds::Kind::Different
                                  ? "cores of different kinds, fast and slow: not yet measured there"
                                  : "the kinds of core couldn't be read";
    if (engine::spread_first_seen(reason)) {
        PENNON_INFO(kEntryPlanningTarget, "Big caches spread over the raster threads: off ({}; {})", reason,
                    kinds.describe());
    }
    return false;
}

// Cuts a full redraw into parts, or leaves it whole when there is one thread, a small bitmap or no
// frame to take the cull bounds from. On the cut path the commands leave the entry for a list that
// the parts share; on the whole path they stay in it.
engine::EntryPlan whole_entry(std::size_t threads, BitmapCacheEntry& entry, const DrawnFrame* frame, Links& links) {
    const SoftBitmap& b = soft_bitmap(entry.handle);
    if (threads < 2 || pixels(b) < kSpreadFromPixels || frame == nullptr) {
        return engine::EntryPlan{engine::EntryPlan::Whole{}};
    }
    // Must come before the commands are moved out below, as the links may be computed from them
    // here.
    const auto& marks = links_of(links, entry.commands);
    const Rect whole{0, 0, static_cast<std::int32_t>(b.width()), static_cast<std::int32_t>(b.height())};
    auto parts = engine::parts_on_threads(frame->cull, std::make_shared<const CommandList>(std::move(entry.commands)),
                                          std::span<const Rect>(&whole, 1), threads, marks_of(marks));
    // The moved-from list is replaced, so the entry carries a definite empty list beside its
    // parts.
    entry.commands = CommandList();
    return engine::EntryPlan{engine::EntryPlan::Parts{std::move(parts)}};
}

// True when the drawing comes to copying pixel rows: unscaled, unsmoothed, untinted bitmaps at
// whole pixels, inside both bitmaps and clear of each other. Anything doubtful answers false,
// which costs only the ordinary drawing.
bool is_plain_copies(const BitmapCacheEntry& entry) {
    if (!entry.filters.empty()) return false;
    // Over full transparency a drawn bitmap leaves exactly its own pixels; any other clear colour
    // would have to show through.
    if (entry.clear.r != 0 || entry.clear.g != 0 || entry.clear.b != 0 || entry.clear.a != 0) return false;
    const auto& list = entry.commands.commands();
    // With nothing to copy, the entry still goes through ordinary planning.
    if (list.empty()) return false;
    const SoftBitmap& target = soft_bitmap(entry.handle);
    std::vector<Rect> placed;
    for (const auto& c : list) {
        const auto* d = std::get_if<pennon_render::cmd::RenderBitmap>(&c);
        if (d == nullptr) return false;
        // A copy of the bitmap into itself would read what it is writing.
        if (d->bitmap == entry.handle) return false;
        const auto& t = d->transform;
        const auto& m = t.matrix;
        if (t.perspective_projection || d->smoothing) return false;
        if (m.a != 1.0f || m.d != 1.0f || m.b != 0.0f || m.c != 0.0f) return false;
        const std::int32_t tx = m.tx.get(), ty = m.ty.get();
        // Positions are in twips, 20 to a pixel: 40 is pixel 2, while 30 would fall between pixels
        // and need resampling. Negative positions would start outside the target.
        if (tx < 0 || ty < 0 || tx % 20 != 0 || ty % 20 != 0) return false;
        if (!(t.color_transform == swf::ColorTransform::identity())) return false;
        const SoftBitmap* source = as_soft_bitmap(d->bitmap);
        if (source == nullptr) return false;
        const auto& r = d->region;
        if (r.x_max > source->width() || r.y_max > source->height()) return false;
        // In 64 bits, so a far-off position plus the region's size can't wrap past the bounds test
        // below.
        const std::int64_t x = tx / swf::Twips::kTwipsPerPixel, y = ty / swf::Twips::kTwipsPerPixel;
        const std::int64_t x1 = x + r.width(), y1 = y + r.height();
        if (x1 > target.width() || y1 > target.height()) return false;
        const Rect dest{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), static_cast<std::int32_t>(x1),
                        static_cast<std::int32_t>(y1)};
        // Where two copies overlap, the upper one would have to be blended over the lower, which a
        // copy can't do.
        for (const Rect& p : placed)
            if (overlaps(p, dest)) return false;
        placed.push_back(dest);
    }
    return true;
}

// Chooses which caches of one level to cut up, given their costs largest first; the rest are drawn
// whole side by side. It takes candidates off the front while the remainder would keep the threads
// too idle. With 4 threads and costs 300, 100, 100, 100, 100, the 300 is spread and the four 100s
// stay whole.
std::vector<bool> spread_choice(std::span<const std::uint64_t> costs, std::span<const Prefer> prefer,
                                std::size_t threads) {
    using Wide = unsigned __int128;
    const std::size_t n = costs.size();
    const std::size_t T = std::max<std::size_t>(threads, 1);
    std::vector<bool> spread(n, false);
    std::size_t first = 0;  // the remaining candidates are first..n
    while (first < n) {
        Wide S = 0;
        for (std::size_t i = first; i < n; ++i) S += costs[i];
        // Simulates side-by-side drawing: each cache goes to the least loaded thread, and the
        // largest load is the time the level would take.
        std::vector<Wide> loads(std::min(T, n - first), 0);
        for (std::size_t i = first; i < n; ++i) {
            auto least = std::min_element(loads.begin(), loads.end());
            *least += costs[i];
        }
        const Wide M = *std::max_element(loads.begin(), loads.end());
        // Compares the work S with the thread time T × M in whole numbers. For 300 and four 100s
        // on 4 threads, S is 700 and M 300: 130 × 700 = 91000 is below 100 × 4 × 300 = 120000, so
        // the 300 is spread. Then S is 400 and M 100: 46000 reaches 40000 and the loop stops.
        const Wide whole_side = Wide{100} * T * M;
        bool spread_first;
        if (Wide{115} * S >= whole_side) {
            break;  // drawing them whole side by side is efficient enough
        } else if (Wide{130} * S < whole_side) {
            spread_first = true;
        } else if (prefer[first] == Prefer::Spread) {
            // Between the two limits, at about 77% and 87% of the threads busy, last time's choice
            // stands, so that small size changes don't flip a cache back and forth.
            spread_first = true;
        } else if (prefer[first] == Prefer::Whole) {
            break;
        } else {
            // The first candidate has no earlier choice, so the others vote by cost; a tie, also
            // one of no votes at all, goes to spreading.
            Wide want_whole = 0, want_spread = 0;
            for (std::size_t i = first; i < n; ++i) {
                if (prefer[i] == Prefer::Whole) want_whole += costs[i];
                if (prefer[i] == Prefer::Spread) want_spread += costs[i];
            }
            if (want_whole > want_spread) break;
            spread_first = true;
        }
        if (!spread_first) break;
        spread[first] = true;
        ++first;
    }
    return spread;
}

// --- chains ---

Chains run_chains(std::span<const std::optional<Rect>> bounds, const CommandList& commands, engine::LinkMarks links) {
    // Finds the runs of two or more linked commands and reduces each to a hash and a bounding
    // rectangle, to be compared with the last drawing's by moved_seams. Without marks, or with
    // lists of differing length, there are no chains.
    const auto& list = commands.commands();
    Chains out;
    if (!links || links->size() != list.size() || bounds.size() != list.size()) return out;
    const std::size_t n = list.size();
    std::size_t start = 0;
    while (start < n) {
        std::size_t end = start + 1;
        while (end < n && ((*links)[end] & 1)) ++end;
        if (end - start >= 2) {
            // The hash starts from the run's length and takes in shape ids and blend sizes in
            // order. Other commands add 0 but are still multiplied in, so their place in the run
            // counts.
            std::uint64_t h = end - start;
            std::optional<Rect> rect;
            for (std::size_t i = start; i < end; ++i) {
                std::uint64_t c = 0;
                if (const auto* s = std::get_if<pennon_render::cmd::RenderShape>(&list[i])) {
                    c = s->shape ? s->shape->id() : 0;
                } else if (const auto* b = std::get_if<pennon_render::cmd::Blend>(&list[i])) {
                    c = (b->commands ? b->commands->commands().size() : 0) + 1;
                }
                h = (h ^ c) * kFnvPrime;
                // A command without known bounds may touch anything, so it widens the chain's
                // rectangle to everything.
                const Rect r = bounds[i] ? *bounds[i] : Rect::everything();
                if (r.is_empty()) continue;
                rect = rect ? Rect{std::min(rect->x_min, r.x_min), std::min(rect->y_min, r.y_min),
                                   std::max(rect->x_max, r.x_max), std::max(rect->y_max, r.y_max)}
                            : r;
            }
            // All the bounds were empty; the last command's rectangle stands in so that the chain
            // still has a key.
            if (!rect) rect = bounds[end - 1] ? *bounds[end - 1] : Rect::everything();
            out.push_back(Chain{h, *rect});
        }
        start = end;
    }
    auto key = [](const Chain& c) {
        return std::tuple(c.hash, c.rect.x_min, c.rect.y_min, c.rect.x_max, c.rect.y_max);
    };
    // Sorted by the same key that moved_seams uses for its merge; the two must change together.
    // Where a chain sits in the command list plays no part.
    std::sort(out.begin(), out.end(), [&](const Chain& a, const Chain& b) { return key(a) < key(b); });
    return out;
}

// Walks two sorted lists together and returns the rectangles of chains found in only one of them.
// From old A, B and new B, C come A and C. Equal chains pair off one to one, so a second copy on
// one side is reported.
std::vector<Rect> moved_seams(const Chains& old_chains, const Chains& new_chains) {
    auto key = [](const Chain& c) {
        return std::tuple(c.hash, c.rect.x_min, c.rect.y_min, c.rect.x_max, c.rect.y_max);
    };
    std::vector<Rect> out;
    std::size_t i = 0, j = 0;
    while (i < old_chains.size() || j < new_chains.size()) {
        if (i == old_chains.size()) {
            out.push_back(new_chains[j++].rect);
        } else if (j == new_chains.size()) {
            out.push_back(old_chains[i++].rect);
        } else if (key(old_chains[i]) == key(new_chains[j])) {
            ++i;
            ++j;
        } else if (key(old_chains[i]) < key(new_chains[j])) {
            out.push_back(old_chains[i++].rect);
        } else {
            out.push_back(new_chains[j++].rect);
        }
    }
    return out;
}

// --- planning ---

std::pair<std::vector<engine::PlannedEntry>, PartialRedraws> SoftwareRenderBackend::plan_entries(
    std::vector<BitmapCacheEntry> entries) {
    // Entries leave in ascending level. Until the candidates are settled at the end, theirs is a
    // placeholder plan of the whole kind, with the commands still in the entry.
    std::vector<engine::PlannedEntry> planned;
    PartialRedraws partial;
    std::vector<HeldWhole> candidates;
    const auto order = engine::in_drawing_order(entries);
    // Without a kept order, an entry may draw a bitmap planned after it, whose damage isn't known
    // yet, so no damage is worked out at all.
    const bool damage_planning = strip_rasterizer_ && order.kept && partial_redraw_;

    for (std::size_t pos = 0; pos < order.order.size(); ++pos) {
        BitmapCacheEntry entry = std::move(entries[order.order[pos]]);
        const std::uint32_t level = order.levels[pos];
        SoftBitmap& bitmap = soft_bitmap(entry.handle);
        const std::uint32_t w = bitmap.width(), h = bitmap.height();

        if (is_plain_copies(entry)) {
            // Taking the record without storing a new one means a later ordinary drawing of this
            // bitmap finds nothing to compare with and is done whole.
            bitmap.take_drawn();
            bitmap.renew_version();
            planned.push_back({engine::EntryPlan{engine::EntryPlan::Copies{}}, std::move(entry), level});
            continue;
        }

        if (!damage_planning) {
            bitmap.take_drawn();
            bitmap.renew_version();
            engine::EntryPlan plan{engine::EntryPlan::Whole{}};
            if (strip_rasterizer_) {
                // Built only for its cull bounds. No record is stored on this path, so a candidate
                // has to carry the frame itself.
                DrawnFrame frame =
                    DrawnFrame::new_(entry.commands.commands(), soft_bounds(), w, h, entry.clear.a == 255);
                if (may_spread(threads_, w, h)) {
                    candidates.push_back({std::move(frame), Links{}, planned.size(), level});
                } else {
                    Links links;
                    plan = whole_entry(threads_, entry, &frame, links);
                }
            }
            planned.push_back({std::move(plan), std::move(entry), level});
            continue;
        }

        DrawnFrame frame = DrawnFrame::new_(entry.commands.commands(), soft_bounds(), w, h, entry.clear.a == 255);
        Links links = strata::run_links(entry.commands.commands());
        Chains chains = run_chains(frame.cull, entry.commands, marks_of(*links));
        // Taken out of the bitmap here; each outcome below stores a fresh one in its place.
        std::shared_ptr<DrawnRecord> record = bitmap.take_drawn();

        std::optional<Damage> damage;
        // A new size or clear colour touches pixels that no command accounts for, so the old
        // record is then no basis for damage.
        if (record && record->width == w && record->height == h && record->clear == entry.clear) {
            damage = DrawnFrame::damage(record->frame, frame);
        }
        if (damage) {
            // A bitmap redrawn in part keeps its version, so its changed rectangles are carried
            // over here to wherever this entry draws it. Lower levels were planned earlier, so
            // their rectangles are already in the list.
            for (const auto& [other, rects] : partial) {
                auto found = drawn_rects(entry.commands, other, rects);
                damage->rects.insert(damage->rects.end(), found.begin(), found.end());
            }
            // A chain that appeared, vanished or changed its extent is redrawn over its whole
            // rectangle.
            auto moved = moved_seams(record->chains, chains);
            damage->rects.insert(damage->rects.end(), moved.begin(), moved.end());
        }

        enum class Outcome { Nothing, Damaged, Whole } outcome = Outcome::Whole;
        std::vector<Rect> rects;
        if (damage && same_filters(record->filters, entry.filters)) {
            // At most 8 rectangles, the limit a damaged plan has.
            Redraw redraw = Damage::redraw_in(std::move(damage), w, h, 8);
            if (redraw.kind == Redraw::Kind::Unchanged) {
                outcome = Outcome::Nothing;
            } else if (redraw.kind == Redraw::Kind::Rects && entry.filters.empty() && record->filters.empty() &&
                       std::uint64_t{w} * h >= kDamagedFromPixels) {
                outcome = Outcome::Damaged;
                rects = std::move(redraw.rects);
            }
        }

        // Call it once, after the last use of the frame and before the entry is moved: it gives
        // away the chains and reads the entry's clear colour and filters.
        auto store = [&](DrawnFrame f) {
            bitmap.set_drawn(std::make_shared<DrawnRecord>(
                DrawnRecord{std::move(f), w, h, entry.clear, entry.filters, std::move(chains)}));
        };
        switch (outcome) {
            case Outcome::Nothing:
                store(std::move(frame));  // the version stays; the entry isn't drawn
                break;
            case Outcome::Damaged: {
                // The parts need the cull bounds, so they are cut before the frame moves into the
                // record.
                auto parts =
                    engine::parts_of(frame.cull, std::make_shared<const CommandList>(std::move(entry.commands)), rects,
                                     marks_of(*links));
                store(std::move(frame));
                // Takes the place of a new version: later entries that draw this bitmap learn from
                // here which pixels changed.
                partial.emplace_back(entry.handle, rects);
                entry.commands = CommandList();
                planned.push_back(
                    {engine::EntryPlan{engine::EntryPlan::Damaged{std::move(parts)}}, std::move(entry), level});
                break;
            }
            case Outcome::Whole: {
                engine::EntryPlan plan{engine::EntryPlan::Whole{}};
                if (may_spread(threads_, w, h)) {
                    // No frame is carried: the record stored just below holds it, and it is read
                    // back from the bitmap when the candidate is settled.
                    candidates.push_back({std::nullopt, std::move(links), planned.size(), level});
                } else {
                    plan = whole_entry(threads_, entry, &frame, links);
                }
                store(std::move(frame));
                // All pixels may differ now, so the bitmap gets a new version and isn't listed
                // among the partial redraws.
                bitmap.renew_version();
                planned.push_back({std::move(plan), std::move(entry), level});
                break;
            }
        }
    }

    // The spread choice, one level at a time.
    struct Group {
        std::size_t begin, end;  // into `sorted`
    };
    std::vector<std::size_t> sorted(candidates.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) sorted[i] = i;
    std::vector<bool> spread(candidates.size(), true);
    std::vector<Group> groups;
    // Candidates were added in ascending level, so those of one level stand next to each other.
    for (std::size_t i = 0; i < candidates.size();) {
        std::size_t j = i;
        while (j < candidates.size() && candidates[j].level == candidates[i].level) ++j;
        auto cost = [&](std::size_t c) { return pixels(soft_bitmap(planned[candidates[c].index].entry.handle)); };
        // The spread choice expects the largest first. Only indices are sorted, within their
        // group, so the candidates stay put.
        std::stable_sort(sorted.begin() + static_cast<std::ptrdiff_t>(i),
                         sorted.begin() + static_cast<std::ptrdiff_t>(j),
                         [&](std::size_t a, std::size_t b) { return cost(a) > cost(b); });
        std::vector<std::uint64_t> costs;
        std::vector<Prefer> prefs;
        for (std::size_t k = i; k < j; ++k) {
            const SoftBitmap& b = soft_bitmap(planned[candidates[sorted[k]].index].entry.handle);
            costs.push_back(pixels(b));
            // The choice remembered on the bitmap: 1 is spread, 2 is whole, and any other value
            // means none yet.
            const std::uint8_t last = b.spread.load();
            prefs.push_back(last == 1 ? Prefer::Spread : last == 2 ? Prefer::Whole : Prefer::None);
        }
        auto chosen = spread_choice(costs, prefs, threads_);
        for (std::size_t k = i; k < j; ++k) spread[sorted[k]] = chosen[k - i];
        groups.push_back({i, j});
        i = j;
    }

    // Scratch for the caches drawn whole side by side.
    std::uint64_t scratch = 0;
    bool any_whole = false;
    for (const Group& g : groups) {
        std::vector<std::uint64_t> weights;
        for (std::size_t k = g.begin; k < g.end; ++k) {
            const std::size_t c = sorted[k];
            if (spread[c]) continue;
            any_whole = true;
            const auto& entry = planned[candidates[c].index].entry;
            // Estimated at 4 bytes a pixel, or 24 with filters: 512 by 512 comes to 1 MiB plain,
            // which already needs admission, and 6 MiB filtered.
            weights.push_back(pixels(soft_bitmap(entry.handle)) * (entry.filters.empty() ? 4 : 24));
        }
        std::sort(weights.rbegin(), weights.rend());
        // Counts the heaviest caches of a level, one fewer than there are threads.
        const std::size_t keep = threads_ > 0 ? threads_ - 1 : 0;
        std::uint64_t sum = 0;
        for (std::size_t k = 0; k < std::min(keep, weights.size()); ++k) sum += weights[k];
        // Levels follow one another, so the hungriest one sets the amount rather than their sum.
        scratch = std::max(scratch, sum);
    }
    pennon_memory::alloc_admission::ScratchHeld token;
    // When admission is refused the token stays empty, and the caches chosen to be whole are cut
    // up below instead.
    if (any_whole && (scratch < kScratchAdmittedFrom || pennon_memory::alloc_admission::admits_weighed(
                                                            scratch, pennon_memory::alloc_admission::Kind::Scratch,
                                                            "big caches spread over the raster threads"))) {
        token = pennon_memory::alloc_admission::hold_scratch(scratch);
    }

    for (const Group& g : groups) {
        bool token_given = false;
        for (std::size_t k = g.begin; k < g.end; ++k) {
            const std::size_t c = sorted[k];
            HeldWhole& cand = candidates[c];
            auto& item = planned[cand.index];
            SoftBitmap& bitmap = soft_bitmap(item.entry.handle);
            if (!spread[c] && token) {
                bitmap.spread.store(2);
                engine::EntryPlan::OnThread on;
                // One entry per level carries the hold; the others on that level go with an empty
                // one.
                if (!token_given) on.hold = token;
                token_given = true;
                item.plan = engine::EntryPlan{std::move(on)};
                continue;
            }
            // Remembered only when it was chosen: a cache cut up because scratch was refused keeps
            // its earlier preference.
            if (spread[c]) bitmap.spread.store(1);
            std::shared_ptr<DrawnRecord> stored;
            const DrawnFrame* frame = cand.frame ? &*cand.frame : nullptr;
            // The shared pointer keeps the record alive while its frame is used. With no record
            // the frame stays null and whole_entry leaves the cache undivided.
            if (frame == nullptr) {
                stored = bitmap.drawn();
                if (stored) frame = &stored->frame;
            }
            item.plan = whole_entry(threads_, item.entry, frame, cand.links);
        }
    }
    return {std::move(planned), std::move(partial)};
}

}  // namespace pennon_render_software
