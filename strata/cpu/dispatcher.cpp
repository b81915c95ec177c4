/*
 * Records fills, strokes, clips and layers as strips, and paints them through a command bucketer.
 * Outside a capture, fills first wait with their path elements; settle strips them newest first
 * and drops those lying wholly behind later opaque ones. Waiting fills are stripped under the clip
 * and layer in force when settle runs, so whatever changes either, or reads the strips, settles
 * first. Painting renders filter layers to pixmaps, then buckets and paints the root nodes.
 * Waiting lists, bucketers and strip buffers pass between dispatchers through process-wide stores.
 */
#include "strata/cpu/dispatcher.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>

#include "base/panic.hpp"
#include "strata/common/rect.hpp"
#include "strata/cpu/raster.hpp"

namespace strata_cpu {

using strata_common::RectU16;
namespace sc = strata_common;

namespace {
// 10 becomes 12. The cast wraps, so 65533 and above become 0.
std::uint16_t round_up4_or_zero(std::uint16_t v) { return static_cast<std::uint16_t>((std::uint32_t{v} + 3u) & ~3u); }
// One zero dimension empties both, so that a 0 by 50 target has no rows at all.
RectU16 viewport_of(std::uint16_t width, std::uint16_t height) {
    const bool empty = width == 0 || height == 0;
    return RectU16{0, 0, empty ? std::uint16_t{0} : width, empty ? std::uint16_t{0} : height};
}
}  // namespace

struct SingleThreadedDispatcher::Scratch {
    // One cache serves the filter layers' paints and the final one.
    raster::FineCache cache;
};

// Waiting lists of dropped dispatchers, kept so that a new render context
// per frame does not grow them again.
struct SingleThreadedDispatcher::KeptLists {
    std::vector<Waiting> waiting;
    std::vector<PathEl> els;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> covered;
    // Stays counted in WAITING_HELD while the lists are kept, so whoever takes them needs no new
    // claim.
    std::size_t claim = 0;  // of the waiting room, for els
};

namespace {
// Guards the kept lists only; the counters below are atomics. It isn't recursive, so
// drop_kept_lists must not be called with it held.
std::mutex KEPT_WAITING_LOCK;
constexpr std::size_t MAX_KEPT_WAITING = 4;

// The elements every waiting list holds, in use or kept, come out of one room
// for the process: a recording on each of eight band threads would otherwise
// hold a list of its own, each with the whole outline of every stroke
// crossing its band. A list that finds no room settles, and a path that
// still doesn't fit is stripped at once: fills are only hidden less.
constinit std::atomic<std::size_t> WAITING_HELD{0};
constinit std::atomic<std::size_t> WAITING_ROOM{WAITING_ROOM_ELS};
constinit std::atomic<std::size_t> WAITING_LIST_MOST{MAX_KEPT_WAITING_ELS};

// Takes all n elements or none. With a room of 100 and 90 held, a claim of 10 succeeds and one of
// 11 fails.
bool claim_waiting(std::size_t n) {
    const std::size_t room = WAITING_ROOM.load(std::memory_order_relaxed);
    std::size_t held = WAITING_HELD.load(std::memory_order_relaxed);
    do {
        // held can exceed room, since the allocator's rounding is added unasked and the limit can
        // be lowered. Comparing with the difference also keeps held + n from overflowing.
        if (held > room || n > room - held) return false;
    } while (!WAITING_HELD.compare_exchange_weak(held, held + n, std::memory_order_relaxed));
    return true;
}

// Stops at 0 rather than wrapping: a wrapped count would look like a full room and make later
// claims fail.
void free_waiting(std::size_t n) {
    std::size_t held = WAITING_HELD.load(std::memory_order_relaxed);
    while (!WAITING_HELD.compare_exchange_weak(held, held > n ? held - n : 0, std::memory_order_relaxed)) {}
}
}  // namespace

// Counts kept lists as well as those in use.
std::size_t waiting_held() noexcept { return WAITING_HELD.load(std::memory_order_relaxed); }

// Kept lists were sized under the old limits, so they go; lists in use keep their claims.
void waiting_testing::set_limits(std::size_t room, std::size_t list) {
    WAITING_ROOM.store(room);
    WAITING_LIST_MOST.store(list);
    (void)SingleThreadedDispatcher::drop_kept_lists();
}

// The caller has to hold KEPT_WAITING_LOCK for as long as it uses the reference.
std::vector<SingleThreadedDispatcher::KeptLists>& SingleThreadedDispatcher::kept_lists() {
    // Never destroyed: a thread ending after main may still give lists back.
    static auto* const v = new std::vector<KeptLists>;
    return *v;
}

SingleThreadedDispatcher::SingleThreadedDispatcher(std::uint16_t width, std::uint16_t height, Level lvl)
    : bucketer(coarse::take_bucketer()),
      viewport{sc::ClipState{}, sc::StripGenerator(width, height, lvl), {}, lvl},
      level(lvl),
      scratch_(std::make_shared<Scratch>()) {
    const bool empty = width == 0 || height == 0;
    // A bucketer from the kept store still carries its last owner's viewport and rows.
    bucketer->reset(viewport_of(width, height));
    // The scene is measured in whole tiles, while the strip generator keeps the exact size.
    recorder.scene_size = empty ? SizeU16{} : SizeU16{round_up4_or_zero(width), round_up4_or_zero(height)};
    take_lists();
}

SingleThreadedDispatcher::~SingleThreadedDispatcher() {
    // Null after into_rows, which give_bucketer accepts.
    coarse::give_bucketer(std::move(bucketer));
    give_lists();
}

// Replaces this dispatcher's lists, so nothing may be waiting. With none kept, the present lists
// stay.
void SingleThreadedDispatcher::take_lists() {
    std::lock_guard lock(KEPT_WAITING_LOCK);
    auto& kept = kept_lists();
    if (kept.empty()) return;
    // The lists moved in bring their own claim, so the old one is given up and not added.
    free_waiting(waiting_claim_);
    waiting_ = std::move(kept.back().waiting);
    waiting_els_ = std::move(kept.back().els);
    covered_ = std::move(kept.back().covered);
    waiting_claim_ = kept.back().claim;
    kept.pop_back();
}

// The exchanges leave the members empty with a claim of 0, so a second call, as from the
// destructor after empty_out, frees nothing twice.
void SingleThreadedDispatcher::give_lists() {
    std::vector<Waiting> waiting = std::exchange(waiting_, {});
    std::vector<PathEl> els = std::exchange(waiting_els_, {});
    std::vector<std::pair<std::uint16_t, std::uint16_t>> covered = std::exchange(covered_, {});
    const std::size_t claim = std::exchange(waiting_claim_, 0);
    // Lists that never grew aren't worth a place, and outsized ones would hold the room for
    // nothing.
    if (waiting.capacity() != 0 && els.capacity() <= WAITING_LIST_MOST.load(std::memory_order_relaxed)) {
        waiting.clear();
        els.clear();
        std::lock_guard lock(KEPT_WAITING_LOCK);
        auto& kept = kept_lists();
        if (kept.size() < MAX_KEPT_WAITING) {
            // The claim goes along with the lists and is not freed here.
            kept.push_back(KeptLists{std::move(waiting), std::move(els), std::move(covered), claim});
            return;
        }
    }
    free_waiting(claim);
}

// Swaps the lists out under the lock and destroys them after it. The count tells room_for whether
// asking for room again can help.
std::size_t SingleThreadedDispatcher::drop_kept_lists() {
    std::vector<KeptLists> dropped;
    {
        std::lock_guard lock(KEPT_WAITING_LOCK);
        dropped.swap(kept_lists());
    }
    for (const KeptLists& k : dropped) free_waiting(k.claim);
    return dropped.size();
}

// Makes sure n more elements fit without reallocating, and keeps the claim at or above the list's
// capacity. On false the list itself is unchanged, though kept lists may have been dropped.
bool SingleThreadedDispatcher::room_for(std::size_t n) {
    const std::size_t need = waiting_els_.size() + n;
    const std::size_t cap = waiting_els_.capacity();
    if (need <= cap) return true;
    const std::size_t most = WAITING_LIST_MOST.load(std::memory_order_relaxed);
    if (need > most) return false;
    // Grown by doubling, never past the kept size; the exact need when the
    // room has no more.
    const std::size_t doubled = std::max(need, std::min(most, 2 * cap));
    // With a capacity of 1000, a need of 1100 and a limit of 5000, this tries 2000 and then 1100.
    // Only the part beyond the present claim is asked for.
    for (const std::size_t want : {doubled, need}) {
        // Kept lists give their room to a list in use.
        if (want > waiting_claim_ && !claim_waiting(want - waiting_claim_) &&
            (drop_kept_lists() == 0 || !claim_waiting(want - waiting_claim_)))
            continue;
        waiting_claim_ = std::max(waiting_claim_, want);
        // Reserved after the claim is on record, so if the allocation throws, give_lists still
        // returns the claim.
        waiting_els_.reserve(want);
        if (waiting_els_.capacity() > waiting_claim_) {
            // The allocator's rounding is held all the same.
            WAITING_HELD.fetch_add(waiting_els_.capacity() - waiting_claim_, std::memory_order_relaxed);
            waiting_claim_ = waiting_els_.capacity();
        }
        return true;
    }
    return false;
}

bool SingleThreadedDispatcher::wait_room(std::size_t n) {
    // Fills wait for the opaque fills drawn over them only while their paths
    // fit the kept list: past that they are settled first, so that many short
    // lines reuse one warm list instead of growing a fresh one every frame.
    if (!waiting_.empty() && waiting_els_.size() + n > WAITING_LIST_MOST.load(std::memory_order_relaxed)) settle();
    if (room_for(n)) return true;
    // Settling empties the list but keeps its capacity, so the need falls to n alone. If false
    // still comes back, nothing is waiting, which strip_now relies on.
    settle();
    return room_for(n);
}

void SingleThreadedDispatcher::strip_now(std::span<const PathEl> path, const sc::curve::Affine& transform,
                                         FillRule rule, std::optional<std::uint8_t> aliasing, const Paint& paint,
                                         BlendMode blend, Mask mask) {
    // Nothing waits before it (wait_room settled), so it is stripped where
    // settling it alone would strip it.
    const std::size_t start = strip_storage.storage.strips.size();
    generate_path(path, transform, rule, aliasing);
    record_fill(start, paint, blend, std::move(mask));
}

// Strips made under a clip are already cut by it and would be wrong to reuse elsewhere.
bool SingleThreadedDispatcher::strips_keepable() const {
    return viewport.clip_state.context.clip_stack.empty() && viewport.strip_generator_stack.empty();
}

StripMarks SingleThreadedDispatcher::strip_marks() const {
    // Settling only adds strips of fills already recorded; the dispatcher is
    // never a const object, only seen through const references.
    const_cast<SingleThreadedDispatcher*>(this)->settle();
    // Until strips_since, fills are stripped at once instead of waiting, so the strips past the
    // marks are those of the fills drawn in between, in their order.
    capturing_ = true;
    return {strip_storage.storage.strips.size(), strip_storage.storage.alphas.size()};
}

// Both spans look into the live lists and are good only until the next strips are added. The
// strips' alpha indices still count from the start of the whole coverage list, not from the
// returned part.
StripsView SingleThreadedDispatcher::strips_since(StripMarks m) const {
    const_cast<SingleThreadedDispatcher*>(this)->settle();
    capturing_ = false;
    const auto& s = strip_storage.storage;
    // A reset between the two calls empties the lists, and old marks would then reach past their
    // ends.
    if (m.strips > s.strips.size() || m.alphas > s.alphas.size()) pennon::panic("strip marks beyond the strip lists");
    return {std::span<const Strip>(s.strips).subspan(m.strips),
            std::span<const std::uint8_t>(s.alphas).subspan(m.alphas)};
}

std::optional<sc::ClipRef> SingleThreadedDispatcher::clip_view() const { return viewport.clip_state.context.active(); }

// Flattening and the hidden test both go by this box, so they agree on what can be seen.
RectU16 SingleThreadedDispatcher::cull_rect() const {
    if (auto c = clip_view()) return c->bbox;
    return RectU16{0, 0, viewport.strip_generator.width, viewport.strip_generator.height};
}

void SingleThreadedDispatcher::generate(FillRule rule, std::optional<std::uint8_t> aliasing) {
    viewport.strip_generator.generate_with_clip(aliasing, strip_storage.storage, rule, clip_view());
}

// Appends the path's strips to the storage, cut by the active clip. Under a clip a usable path is
// stripped alone in a place of its own, moved to where it belongs and then intersected, so that
// the memo can reuse the first step.
void SingleThreadedDispatcher::generate_path(std::span<const PathEl> path, const sc::curve::Affine& transform,
                                             FillRule rule, std::optional<std::uint8_t> aliasing) {
    auto& gen = viewport.strip_generator;
    const auto clip = clip_view();
    // Only under a clip: there the strip cache keeps nothing.
    PathMemo::Query q;
    const bool asking = clip && path_memo_enabled() && memo_.worth_asking();
    if (clip) q = memo_.ask(path, transform, rule, aliasing, gen.width, gen.height, gen.origin, asking);
    auto& target = strip_storage.storage;
    if (!q.usable) {
        gen.flatten(path, transform, cull_rect());
        generate(rule, aliasing);
        return;
    }
    // Drawn alone whether the memo is asked or not, so that the memo's
    // choices (which paths came first, on which thread) change no pixel.
    target.apply_generation_mode();
    // Leaves the fill without strips; its range comes out empty and the bucketer skips it.
    if (q.outside) return;
    std::optional<sc::PathDataRef> local;
    if (asking) local = memo_.find(q, path, transform, rule, aliasing);
    if (!local) {
        gen.strip_alone(path, PathMemo::local_transform(q, transform), q.width, q.height, rule, aliasing, alone_);
        // Only a view of alone_, so it has to be used up before the next path is stripped there.
        local = sc::PathDataRef{alone_.strips, alone_.alphas};
        if (asking) memo_.keep(q, path, transform, rule, aliasing, *local);
    }
    auto& tmp = gen.temp_storage;
    tmp.clear();
    // The height is passed in tile rows, rounded up: 10 pixels make 3.
    PathMemo::place(q, *local, (std::uint32_t{gen.height} + 3u) / 4u, tmp.strips, tmp.alphas);
    sc::intersect(level, clip->path, sc::PathDataRef{tmp.strips, tmp.alphas}, target);
}

std::optional<RectU16> SingleThreadedDispatcher::drawn() const {
    // The root box grows as fills are stripped, so those still waiting have to be counted in
    // first.
    const_cast<SingleThreadedDispatcher*>(this)->settle();
    return recorder.root_bbox;
}

// Fixes the fill's place in paint order now, with an empty strip range that finish_draw fills in
// later. That is what lets settle strip fills in reverse without changing what is painted over
// what.
std::uint32_t SingleThreadedDispatcher::reserve_draw(const Paint& paint, BlendMode blend, Mask mask) {
    const auto n = static_cast<std::uint32_t>(strip_storage.storage.strips.size());
    const auto i = static_cast<std::uint32_t>(recorder.draws.size());
    recorder.draws.push_back(RecordedFill{0, Range32{n, n}, paint, blend, std::move(mask)});
    auto& parent = recorder.parent_nodes();
    // Consecutive draws share a node: draw 4 after a node covering draw 3 widens it to {3, 5}.
    // After a layer a new node is needed, because a node's draws come before its layer.
    if (!parent.empty() && !parent.back().layer && parent.back().draws.end == i) {
        parent.back().draws.end = i + 1;
    } else {
        recorder.push_node(Node{{i, i + 1}, std::nullopt});
    }
    return i;
}

// All strips from start to the end of the list must belong to this draw, so nothing else may be
// stripped in between.
void SingleThreadedDispatcher::finish_draw(std::uint32_t draw, std::size_t start) {
    const auto& strips = strip_storage.storage.strips;
    if (start > strips.size()) pennon::panic("strip start beyond the strip list");
    const auto bbox = [&] { return sc::util::strip_bbox(std::span<const Strip>(strips).subspan(start)); };
    // The box goes to whichever layer is open now, so fills have to be settled before a layer is
    // pushed or popped. The root box is grown only where one is being tracked.
    if (!recorder.layer_stack.empty()) {
        if (auto b = bbox()) grow_box(recorder.layer_stack.back().bbox, *b);
    } else if (recorder.root_bbox) {
        if (auto b = bbox()) grow_box(*recorder.root_bbox, *b);
    }
    recorder.draws[draw].strip_range =
        Range32{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(strips.size())};
}

// For strips that are already in the list: reserves the draw and finishes it in one go.
void SingleThreadedDispatcher::record_fill(std::size_t start, const Paint& paint, BlendMode blend, Mask mask) {
    if (start > strip_storage.storage.strips.size()) pennon::panic("strip start beyond the strip list");
    finish_draw(reserve_draw(paint, blend, std::move(mask)), start);
}

void SingleThreadedDispatcher::wait(Waiting w, const Paint& paint, BlendMode blend, Mask mask) {
    const auto* solid = std::get_if<sc::PremulColor>(&paint);
    // Only a plain opaque colour hides what lies beneath it. Both alphas are tested because 0.999
    // rounds to 255 in 8 bits without being fully opaque.
    w.occluder = !mask && blend.is_default() && solid && solid->premul_u8[3] == 255 && solid->premul_f32[3] == 1.0f;
    w.draw = reserve_draw(paint, blend, std::move(mask));
    waiting_.push_back(w);
}

namespace {
// Floors in double, so that -1 falls in tile -1 where an integer cast would give 0, and far
// coordinates can't overflow.
double floor4(double v) { return std::floor(v / 4.0); }
}  // namespace

// True only if later opaque fills cover, in every tile row, the whole box the fill could touch. A
// rectangle from 20,8 to 60,16 needs tiles 4 to 17 in rows 1 to 6, as far as those lie in the
// culled area. False is the answer in doubt, since it only means the fill is stripped.
bool SingleThreadedDispatcher::hidden(const Waiting& w) const {
    const RectU16 cull = cull_rect();
    // Most fills are not hidden: one point of the path, when its tile lies
    // inside the culled area, already tells.
    {
        // A path without elements gives NaN, which fails the comparisons below and leaves the
        // answer to the full test.
        const sc::curve::Point p = w.is_rect               ? sc::curve::Point{w.rect[0], w.rect[1]}
                                   : w.el_end > w.el_start ? w.transform.apply(waiting_els_[w.el_start].p[0])
                                                           : sc::curve::Point{NAN, NAN};
        const double c = floor4(p.x), r = floor4(p.y);
        if (c >= double(cull.x0 / 4u) && c < double(cull.x1 / 4u) && r >= double(cull.y0 / 4u) &&
            r < std::min(double(cull.y1 / 4u), double(covered_.size()))) {
            const auto& cv = covered_[static_cast<std::size_t>(r)];
            // Can only rule hiding out: a covered first point says nothing about the rest of the
            // path.
            if (!(cv.first <= c && c < cv.second)) return false;
        }
    }
    // The box starts inverted, so a path that adds no point is found by the order test below and
    // counts as not hidden.
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    bool finite = true;
    auto take = [&](sc::curve::Point p) {
        finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    };
    if (w.is_rect) {
        take({w.rect[0], w.rect[1]});
        take({w.rect[2], w.rect[3]});
    } else {
        // Control points are taken as they are, because a Bézier curve stays within the hull of
        // its control points. No curve needs flattening here.
        for (std::uint32_t k = w.el_start; k < w.el_end; ++k) {
            const PathEl& el = waiting_els_[k];
            int n = 0;
            switch (el.kind) {
                case sc::curve::PathElKind::MoveTo:
                case sc::curve::PathElKind::LineTo: n = 1; break;
                case sc::curve::PathElKind::QuadTo: n = 2; break;
                case sc::curve::PathElKind::CurveTo: n = 3; break;
                case sc::curve::PathElKind::ClosePath: n = 0; break;
            }
            for (int j = 0; j < n; ++j) take(w.transform.apply(el.p[j]));
        }
    }
    // A path holding NaN or infinities is left to the flattener, which drops it with a warning.
    if (!finite || !(x0 <= x1 && y0 <= y1)) return false;
    // Tile box of everything the fill could touch, one tile wider on every side.
    const double c0 = std::max(floor4(x0) - 1, double(cull.x0 / 4u));
    // Cut to the culled area, since whatever lies outside it isn't drawn and needs no cover.
    const double c1 = std::min(floor4(x1) + 2, double((cull.x1 + 3u) / 4u));
    const double r0 = std::max(floor4(y0) - 1, double(cull.y0 / 4u));
    const double r1 = std::min({floor4(y1) + 2, double((cull.y1 + 3u) / 4u), double(covered_.size())});
    // Nothing is left inside the culled area; stripping deals with that case.
    if (!(c0 < c1 && r0 < r1)) return false;
    for (auto r = static_cast<std::size_t>(r0); r < static_cast<std::size_t>(r1); ++r)
        if (!(covered_[r].first <= c0 && c1 <= covered_[r].second)) return false;
    return true;
}

// Reads the strips of one opaque fill, from start to the end of the list, into covered_. A row
// holds a single interval, not a set; whatever can't be merged is forgotten, which only hides
// less.
void SingleThreadedDispatcher::note_covered(std::size_t start) {
    const auto& strips = strip_storage.storage.strips;
    const auto& alphas = strip_storage.storage.alphas;
    // Runs of fully covered tiles (filled gaps and end tiles of strips whose
    // 16 coverage bytes are all 255), each merged into its row's interval.
    std::uint32_t row = 0, rs = 0, re = 0;
    auto flush = [&] {
        // rs equal to re means no run is open. Rows below the target have no entry.
        if (rs >= re || row >= covered_.size()) return;
        auto& c = covered_[row];
        // Overlapping or touching runs join: {2, 6} and 6 to 9 give {2, 9}. Of two separate ones
        // the longer stays, so 10 to 20 replaces {2, 6}.
        if (c.first < c.second && rs <= c.second && c.first <= re) {
            c = {static_cast<std::uint16_t>(std::min<std::uint32_t>(c.first, rs)),
                 static_cast<std::uint16_t>(std::max<std::uint32_t>(c.second, re))};
        } else if (c.second <= c.first || re - rs > std::uint32_t{c.second} - c.first) {
            c = {static_cast<std::uint16_t>(rs), static_cast<std::uint16_t>(re)};
        }
        rs = re = 0;
    };
    auto cover = [&](std::uint32_t r, std::uint32_t t0, std::uint32_t t1) {
        // A run starting where the last one ended, in the same row, just extends it; otherwise the
        // open run is stored first.
        if (r != row || t0 != re) {
            flush();
            row = r;
            rs = t0;
        }
        re = t1;
    };
    for (std::size_t i = start; i + 1 < strips.size(); ++i) {
        const Strip& s = strips[i];
        const Strip& n = strips[i + 1];
        const std::uint32_t a0 = s.alpha_idx(), a1 = n.alpha_idx();
        // 16 coverage bytes per tile; an index that doesn't rise counts as no width. As in the
        // bucketer, the last strip only marks the end.
        const std::uint32_t w = a1 > a0 ? ((a1 - a0) / 16u) & 0x3fffu : 0u;
        const std::uint32_t sx = s.x / 4u, r = s.y / 4u;
        // Checked before the reads below, which copy straight out of the coverage bytes.
        if (std::size_t{a0} + std::size_t{w} * 16 > alphas.size())
            pennon::panic("strip coverage beyond the coverage bytes");
        // Only a strip's end tiles can be whole: edges run through the others.
        // (Missing one only hides less.)
        auto full = [&](std::uint32_t t) {
            std::uint64_t q[2];
            std::memcpy(q, alphas.data() + a0 + 16 * t, 16);
            // The AND of both halves has all its bits set only when all 16 bytes are 255.
            return (q[0] & q[1]) == ~std::uint64_t{0};
        };
        // First tile, last tile, then gap: left to right, so that neighbours join up. A strip over
        // tiles 5 to 8 with a whole last tile and a filled gap to 12 gives one run from 7 to 12.
        if (w > 0 && full(0)) cover(r, sx, sx + 1);
        if (w > 1 && full(w - 1)) cover(r, sx + w - 1, sx + w);
        if (n.fill_gap() && n.y / 4u == r && sx + w < n.x / 4u) cover(r, sx + w, n.x / 4u);
    }
    // The last run has no successor to push it out.
    flush();
}

// Strips land in the list in reverse of paint order. That is harmless because the draws were
// reserved in order and each one gets its own range.
void SingleThreadedDispatcher::settle() {
    if (waiting_.empty()) return;
    auto& s = strip_storage.storage;
    bool any_cover = false;
    // Latest first, so that every fill meets the opaque fills drawn over it.
    for (std::size_t i = waiting_.size(); i-- > 0;) {
        const Waiting& w = waiting_[i];
        const std::size_t start = s.strips.size();
        // Asked before the fill's own cover is noted, so a fill is only ever hidden by later ones.
        if (any_cover && hidden(w)) {
            // An empty range at the present end; the draw stays in the recording, and
            // bucket_commands passes over it.
            recorder.draws[w.draw].strip_range =
                Range32{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(start)};
            ++hidden_fills_;
            continue;
        }
        if (w.is_rect) {
            rect_strips(w.rect[0], w.rect[1], w.rect[2], w.rect[3]);
        } else {
            generate_path(std::span<const PathEl>(waiting_els_).subspan(w.el_start, w.el_end - w.el_start), w.transform,
                          w.rule, w.aliasing);
        }
        finish_draw(w.draw, start);
        if (w.occluder) {
            // covered_ is cleared only once an opaque fill turns up, so a batch without one never
            // pays for it.
            if (!any_cover) {
                covered_.assign((std::size_t{viewport.strip_generator.height} + 3) / 4, {0, 0});
                any_cover = true;
            }
            note_covered(start);
        }
    }
    waiting_.clear();
    // Capacity and claim stay, so the next fills reuse the list.
    waiting_els_.clear();
}

void SingleThreadedDispatcher::replay(std::span<const Strip> strips, std::span<const std::uint8_t> alphas,
                                      const Paint& paint, BlendMode blend, Mask mask) {
    // Has to come before start is taken, or the waiting fills' strips would end up in this fill's
    // range.
    settle();
    auto& s = strip_storage.storage;
    const std::size_t start = s.strips.size();
    const std::uint64_t a = s.alphas.size();
    s.alphas.insert(s.alphas.end(), alphas.begin(), alphas.end());
    // Grown by doubling: an exact reserve per replay copied the list each time.
    if (const std::size_t need = s.strips.size() + strips.size(); need > s.strips.capacity())
        s.strips.reserve(std::max(need, 2 * s.strips.capacity()));
    for (const Strip& st : strips) {
        // Replayed indices count from their own coverage bytes: with 320 bytes already stored,
        // index 16 becomes 336. The sum is 64-bit, so the limit check sees an overflow.
        const std::uint64_t idx = std::uint64_t{st.alpha_idx()} + a;
        if (idx > Strip::MAX_ALPHA_IDX) pennon::panic("`alpha_idx` too large");
        Strip n = st;
        // The gap flag shares the word with the index and is carried over separately.
        n.packed_alpha_idx_fill_gap =
            static_cast<std::uint32_t>(idx) | (st.packed_alpha_idx_fill_gap & Strip::FILL_GAP_BIT);
        s.strips.push_back(n);
    }
    record_fill(start, paint, blend, std::move(mask));
}

void SingleThreadedDispatcher::fill_path(std::span<const PathEl> path, FillRule rule,
                                         const sc::curve::Affine& transform, const Paint& paint, BlendMode blend,
                                         std::optional<std::uint8_t> aliasing, Mask mask) {
    // strip_marks settled before the capture began and nothing waits during it, so the new strips
    // follow directly on start.
    if (capturing_) {
        const std::size_t start = strip_storage.storage.strips.size();
        generate_path(path, transform, rule, aliasing);
        record_fill(start, paint, blend, std::move(mask));
        return;
    }
    // May settle and empty the list, so the element range is read only afterwards.
    if (!wait_room(path.size())) {
        strip_now(path, transform, rule, aliasing, paint, blend, std::move(mask));
        return;
    }
    Waiting w;
    // Kept as positions, not pointers, because the list may be moved when it grows.
    w.el_start = static_cast<std::uint32_t>(waiting_els_.size());
    waiting_els_.insert(waiting_els_.end(), path.begin(), path.end());
    w.el_end = static_cast<std::uint32_t>(waiting_els_.size());
    w.transform = transform;
    w.rule = rule;
    w.aliasing = aliasing;
    wait(w, paint, blend, std::move(mask));
}

void SingleThreadedDispatcher::stroke_path(std::span<const PathEl> path, const sc::curve::Stroke& stroke,
                                           const sc::curve::Affine& transform, const Paint& paint, BlendMode blend,
                                           std::optional<std::uint8_t> aliasing, Mask mask) {
    const std::size_t start = strip_storage.storage.strips.size();
    auto& gen = viewport.strip_generator;
    // The tolerance is in path units, so it shrinks as the transform enlarges: a diagonal scale of
    // 4 gives 0.0625, which is 0.25 once drawn. Below a scale of 1 it stays at 0.25.
    const double scale = std::max({1.0, std::fabs(transform.c[0]), std::fabs(transform.c[3])});
    sc::curve::stroke_with(path, stroke, 0.25 / scale, gen.stroke_ctx);
    // A view into the generator's stroke context, good only until the next stroke, so it is copied
    // below if it has to wait.
    const auto outline = gen.stroke_ctx.output.elements();
    if (capturing_) {
        gen.flatten(outline, transform, cull_rect());
        // A stroke's outline overlaps itself at joins and turns; with the even-odd rule those
        // places would become holes.
        generate(FillRule::NonZero, aliasing);
        record_fill(start, paint, blend, std::move(mask));
        return;
    }
    // The outline waits, not the stroked path: its size is what the list holds.
    if (!wait_room(outline.size())) {
        strip_now(outline, transform, FillRule::NonZero, aliasing, paint, blend, std::move(mask));
        return;
    }
    Waiting w;
    w.el_start = static_cast<std::uint32_t>(waiting_els_.size());
    waiting_els_.insert(waiting_els_.end(), outline.begin(), outline.end());
    w.el_end = static_cast<std::uint32_t>(waiting_els_.size());
    w.transform = transform;
    w.rule = FillRule::NonZero;
    w.aliasing = aliasing;
    wait(w, paint, blend, std::move(mask));
}

// Sorts the corners and cuts the rectangle to the clip box or the target. The cut still fits when
// the fill is settled, since changing the clip settles first.
void SingleThreadedDispatcher::fill_rect_fast(double x0, double y0, double x1, double y1, const Paint& paint,
                                              BlendMode blend, Mask mask) {
    auto& s = strip_storage.storage;
    const std::size_t start = s.strips.size();
    const auto clip = clip_view();
    const RectU16 cb =
        clip ? clip->bbox : RectU16{0, 0, viewport.strip_generator.width, viewport.strip_generator.height};
    // fmin and fmax pass over a NaN, so a rectangle with a NaN edge ends up with no width or no
    // height instead of spreading the NaN.
    auto clamp = [](double v, double lo, double hi) { return std::fmax(std::fmin(v, hi), lo); };
    const double nx0 = clamp(std::fmin(x0, x1), cb.x0, cb.x1), nx1 = clamp(std::fmax(x0, x1), cb.x0, cb.x1);
    const double ny0 = clamp(std::fmin(y0, y1), cb.y0, cb.y1), ny1 = clamp(std::fmax(y0, y1), cb.y0, cb.y1);
    if (capturing_) {
        rect_strips(nx0, ny0, nx1, ny1);
        record_fill(start, paint, blend, std::move(mask));
        return;
    }
    // A rectangle holds no path elements, so it needs no room in the list and can't be turned
    // away.
    Waiting w;
    w.is_rect = true;
    w.rect[0] = nx0;
    w.rect[1] = ny0;
    w.rect[2] = nx1;
    w.rect[3] = ny1;
    wait(w, paint, blend, std::move(mask));
}

// Without a clip the strips go straight to the storage. With one they are made in the temporary
// storage first, because the intersection reads them while writing to the real list.
void SingleThreadedDispatcher::rect_strips(double x0, double y0, double x1, double y1) {
    auto& s = strip_storage.storage;
    const auto clip = clip_view();
    if (!clip) {
        sc::rect::render(level, x0, y0, x1, y1, s.strips, s.alphas);
    } else {
        auto& tmp = viewport.strip_generator.temp_storage;
        tmp.clear();
        sc::rect::render(level, x0, y0, x1, y1, tmp.strips, tmp.alphas);
        sc::intersect(level, clip->path, sc::PathDataRef{tmp.strips, tmp.alphas}, s);
    }
}

void SingleThreadedDispatcher::push_clip_path(std::span<const PathEl> path, FillRule rule,
                                              const sc::curve::Affine& transform,
                                              std::optional<std::uint8_t> aliasing) {
    // Fills still waiting were drawn under the old clip and have to be stripped before it changes.
    settle();
    viewport.clip_state.push_clip(path, viewport.strip_generator, rule, transform, aliasing);
}

void SingleThreadedDispatcher::push_clip_parts(std::span<const PathEl> path, std::span<const sc::ClipPart> parts,
                                               const sc::curve::Affine& transform,
                                               std::optional<std::uint8_t> aliasing) {
    settle();
    viewport.clip_state.push_clip_parts(path, parts, viewport.strip_generator, transform, aliasing);
}

void SingleThreadedDispatcher::pop_clip_path() {
    // As with the push: what is waiting belongs inside the clip about to go.
    settle();
    viewport.clip_state.pop_clip();
}

std::uint32_t SingleThreadedDispatcher::push_layer(std::optional<std::span<const PathEl>> clip, FillRule rule,
                                                   const sc::curve::Affine& clip_transform, BlendMode blend,
                                                   float opacity, std::optional<std::uint8_t> aliasing, Mask mask,
                                                   filter::Filter filter) {
    // Settled fills grow the box of the innermost open layer, so those drawn before this one have
    // to be counted while their own layer is still on top.
    settle();
    RecordedLayer layer;
    if (clip) {
        // The clip's strips share the fills' list but belong to no draw; only the range kept in
        // clip_path leads to them.
        const std::size_t start = strip_storage.storage.strips.size();
        viewport.strip_generator.flatten(*clip, clip_transform, cull_rect());
        generate(rule, aliasing);
        const auto& strips = strip_storage.storage.strips;
        const auto box = sc::util::strip_bbox(std::span<const Strip>(strips).subspan(start));
        // A clip without strips gets an empty box, which leaves nothing of the layer to see.
        layer.props.clip_path = LayerClip{
            {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(strips.size())}, 0, box.value_or(RectU16{})};
    }
    layer.props.blend_mode = blend;
    layer.props.opacity = opacity;
    layer.props.mask = std::move(mask);
    if (filter) {
        // Prepared while filter is still intact, as it is moved away in the next step. The padding
        // is kept for pop_layer, which widens the layer's box by it.
        const auto prepared = filter::PreparedFilter::make(*filter, clip_transform);
        layer.filter = FilterKind{FilterData{std::move(filter), clip_transform, filter::padding(prepared), {}}, {}};
    }
    layer.depth = recorder.layer_stack.size() + 1;
    return recorder.push_recorded_layer(std::move(layer));
}

// Finishes the layer's box, cut to its clip and widened for its filter, and passes it on to the
// layer outside or to the root box.
void SingleThreadedDispatcher::pop_layer() {
    if (recorder.layer_stack.empty()) pennon::panic("pop of a layer when none is open");
    // Before the copy of the open layer is made, because settling may still grow its box.
    settle();
    const OpenLayer open = recorder.layer_stack.back();
    recorder.layer_stack.pop_back();
    recorder.active_layer = open.parent_layer;
    RecordedLayer& layer = recorder.layers[open.id];
    RectU16 box = open.bbox;
    // Turns any empty or inverted box into zeros, so the steps below work from a plain empty box.
    if (!(box.x0 < box.x1 && box.y0 < box.y1)) box = RectU16{};
    if (layer.props.clip_path) {
        const RectU16 c = layer.props.clip_path->bbox;
        box.x0 = std::max(box.x0, c.x0);
        box.y0 = std::max(box.y0, c.y0);
        // As in the bucketer, the far edge is held at or above the near one when content and clip
        // don't meet.
        box.x1 = std::max(box.x0, std::min(box.x1, c.x1));
        box.y1 = std::max(box.y0, std::min(box.y1, c.y1));
    }
    auto size_of = [](RectU16 b) {
        return SizeU16{static_cast<std::uint16_t>(b.x1 > b.x0 ? b.x1 - b.x0 : 0),
                       static_cast<std::uint16_t>(b.y1 > b.y0 ? b.y1 - b.y0 : 0)};
    };
    auto grow_size = [](std::optional<SizeU16>& into, SizeU16 s) {
        into = into ? SizeU16{std::max(into->width, s.width), std::max(into->height, s.height)} : s;
    };
    if (layer.filter && box.x0 < box.x1 && box.y0 < box.y1) {
        // The pixmap holds the content and everything the filter spreads it to.
        const auto& pad = layer.filter->filter_data.filter_padding;
        // Stops at 0, and the far edges at the scene's size, so padding can't wrap round.
        auto sub = [](std::uint16_t v, std::uint16_t p) { return static_cast<std::uint16_t>(v > p ? v - p : 0); };
        auto add = [](std::uint16_t v, std::uint16_t p, std::uint16_t lim) {
            return static_cast<std::uint16_t>(std::min<std::uint32_t>(std::uint32_t{v} + p, lim));
        };
        const SizeU16 sz = recorder.scene_size;
        RectU16 pb{sub(box.x0, pad.left), sub(box.y0, pad.top), add(box.x1, pad.right, sz.width),
                   add(box.y1, pad.bottom, sz.height)};
        // Widened to whole tiles: content from 10 to 50 with a padding of 5 becomes 5 to 55 and
        // then 4 to 56. The bucketer rounds its viewport the same way, and pixmap and rows have to
        // agree.
        pb.x0 &= ~3u;
        pb.y0 &= ~3u;
        pb.x1 = static_cast<std::uint16_t>(std::min<std::uint32_t>((pb.x1 + 3u) & ~3u, sz.width));
        pb.y1 = static_cast<std::uint16_t>(std::min<std::uint32_t>((pb.y1 + 3u) & ~3u, sz.height));
        // Pixmap and destination are the same box, so the pixmap is drawn back where it was
        // rendered, without an offset.
        layer.filter->placement = FilterLayerPlacement{pb, pb, 0, 0};
        grow_size(recorder.largest_filter_layer_size, size_of(pb));
        box = pb;
    }
    layer.bbox = box;
    grow_size(recorder.largest_layer_size, size_of(box));
    // The widened box goes outwards, so an outer layer leaves room for what this filter spreads.
    if (box.x0 < box.x1 && box.y0 < box.y1) {
        if (!recorder.layer_stack.empty()) grow_box(recorder.layer_stack.back().bbox, box);
        else if (recorder.root_bbox) grow_box(*recorder.root_bbox, box);
    }
}

void SingleThreadedDispatcher::set_origin(std::int32_t x, std::int32_t y) { viewport.strip_generator.origin = {x, y}; }

// Drops whatever is recorded or waiting, without stripping it, and leaves the lists' memory in
// place. The bucketer isn't touched here: painting resets it anyway, and ready does so for a
// spare.
void SingleThreadedDispatcher::reset(std::uint16_t width, std::uint16_t height) {
    const bool empty = width == 0 || height == 0;
    // Entries stay valid on any target (each find checks its place); a full
    // memo starts over so that the glyphs drawn now can be kept.
    if (memo_.full()) memo_.clear();
    memo_.start_target();
    waiting_.clear();
    waiting_els_.clear();
    capturing_ = false;
    recorder.clear();
    recorder.scene_size = empty ? SizeU16{} : SizeU16{round_up4_or_zero(width), round_up4_or_zero(height)};
    strip_storage.storage.clear();
    auto& cs = viewport.clip_state;
    cs.context.clear();
    cs.path_elements.clear();
    cs.parts.clear();
    cs.raw_clips.clear();
    // Handed back to the pool before the frames holding them are cleared.
    for (auto& f : cs.frames) cs.context_pool.submit(std::move(f.parent_context));
    cs.frames.clear();
    cs.revision = 0;
    auto& gen = viewport.strip_generator;
    gen.width = width;
    gen.height = height;
    gen.origin = {0, 0};
    gen.line_buf.clear();
    gen.temp_storage.clear();
    gen.tiles.tile_buf.clear();
    gen.tiles.sorted = false;
    gen.tiles.windings.reset(height);
    viewport.strip_generator_stack.clear();
}

// Strips this dispatcher down to a spare. It refuses when the bucketer was moved out by into_rows
// or is still marked as borrowed; the caller then can't keep it.
bool SingleThreadedDispatcher::empty_out() {
    if (!bucketer || bucketer_borrowed_) return false;
    // Lists grown by an outsized recording are not kept.
    if (waiting_els_.capacity() > WAITING_LIST_MOST.load(std::memory_order_relaxed) ||
        viewport.strip_generator.tiles.tile_buf.capacity() > MAX_KEPT_WAITING_ELS)
        return false;
    // Comes first, so the strip and coverage buffers given to the pool below are already empty.
    reset(viewport.strip_generator.width, viewport.strip_generator.height);
    coarse::let_go_shared(*bucketer);
    // A spare on each thread holds no waiting list: they go to the shared ones.
    give_lists();
    hidden_fills_ = 0;
    keep::pool::give(std::move(strip_storage.storage.strips), std::move(strip_storage.storage.alphas));
    strip_storage.storage.strips = {};
    strip_storage.storage.alphas = {};
    return true;
}

// Brings a spare back into use. The reset runs before take_lists, which replaces the waiting lists
// and so needs them empty.
void SingleThreadedDispatcher::ready(std::uint16_t width, std::uint16_t height) {
    reset(width, height);
    take_lists();
    // A spare's bucketer still has its last context's rows.
    if (bucketer) bucketer->reset(viewport_of(width, height));
    // With nothing in the pool the storage simply starts from the buffers it has.
    if (auto p = keep::pool::take()) {
        strip_storage.storage.strips = std::move(p->strips);
        strip_storage.storage.alphas = std::move(p->alphas);
    }
}

// One user at a time, because a second one would reset the rows under the first. The borrower
// clears the flag itself once it has painted; there is no guard object doing it.
coarse::CommandBucketer& SingleThreadedDispatcher::borrow_bucketer() {
    if (bucketer_borrowed_ || !bucketer) pennon::panic("the bucketer is already borrowed");
    bucketer_borrowed_ = true;
    return *bucketer;
}

// Renders filter layers to pixmaps, stored by layer index as bucket_commands looks them up. Layers
// without a filter or without visible content keep a null entry, and without any filter layer the
// list is empty.
std::vector<std::shared_ptr<const Pixmap>> SingleThreadedDispatcher::rasterize_filter_layers(
    bool high_precision, std::span<const EncodedPaint> paints, const fine::ImageResolver& resolver) {
    std::vector<std::shared_ptr<const Pixmap>> outputs;
    if (recorder.filter_layers.empty()) return outputs;
    outputs.resize(recorder.layers.size());
    std::optional<Pixmap> scratch;
    // Runs from the back because an inner filter layer's pixmap has to be in outputs before the
    // layer around it is bucketed.
    for (auto it = recorder.filter_layers.rbegin(); it != recorder.filter_layers.rend(); ++it) {
        const RecordedLayer& layer = recorder.layers[*it];
        if (!layer.filter)
            pennon::panic("internal error: entered unreachable code: filter_layers only contains filter layers");
        const RectU16 pb = layer.filter->placement.pixmap_bbox;
        if (pb.x1 <= pb.x0 || pb.y1 <= pb.y0) continue;
        auto pm = std::make_shared<Pixmap>();
        pm->width = static_cast<std::uint16_t>(pb.x1 - pb.x0);
        pm->height = static_cast<std::uint16_t>(pb.y1 - pb.y0);
        // Starts fully transparent, so pixels no fill reaches stay empty.
        pm->buf.assign(std::size_t{pm->width} * pm->height, 0u);
        pm->may_have_transparency = true;
        auto& b = borrow_bucketer();
        // The layer's box becomes the viewport, which puts its corner at the pixmap's pixel 0,0.
        b.reset(pb);
        b.bucket_commands(layer.nodes, coarse::CommandBucketer::Scene{recorder.draws, recorder.layers,
                                                                      strip_storage.storage.strips, paints, outputs});
        const region::Target target{
            std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(pm->buf.data()), pm->buf.size() * 4), pm->width,
            pm->height};
        const std::span<const std::uint8_t> alphas[1] = {strip_storage.storage.alphas};
        raster::paint(high_precision, level, b, alphas, paints, resolver, target, pm->width, pm->height, 0, 0, false,
                      std::nullopt, scratch_->cache);
        // Given back inside the loop, or the next filter layer's borrow would panic.
        bucketer_borrowed_ = false;
        // Runs on the finished pixels in place; scratch is handed on from layer to layer.
        filter::apply(
            filter::PreparedFilter::make(*layer.filter->filter_data.filter, layer.filter->filter_data.transform), *pm,
            scratch);
        outputs[*it] = std::move(pm);
    }
    return outputs;
}

void SingleThreadedDispatcher::rasterize_in(region::Target target, std::uint16_t width, std::uint16_t height,
                                            RasterOptions o, std::span<const EncodedPaint> paints,
                                            const fine::ImageResolver& resolver, std::optional<RectU16> area) {
    // Hidden fills are sorted out and the last strips made here; nothing may be added to the
    // recording until the paint is done.
    settle();
    // Has to finish before the borrow below, as it borrows the same bucketer itself.
    const auto outputs = rasterize_filter_layers(o.high_precision, paints, resolver);
    auto& b = borrow_bucketer();
    b.reset(RectU16{0, 0, width, height});
    b.bucket_commands(recorder.nodes, coarse::CommandBucketer::Scene{recorder.draws, recorder.layers,
                                                                     strip_storage.storage.strips, paints, outputs});
    const std::span<const std::uint8_t> alphas[1] = {strip_storage.storage.alphas};
    raster::paint(o.high_precision, level, b, alphas, paints, resolver, target, width, height, o.x_offset, o.y_offset,
                  o.load_target, area, scratch_->cache);
    bucketer_borrowed_ = false;
}

void SingleThreadedDispatcher::rasterize(region::Target target, std::uint16_t width, std::uint16_t height,
                                         RasterOptions options, std::span<const EncodedPaint> paints,
                                         const fine::ImageResolver& resolver) {
    rasterize_in(target, width, height, options, paints, resolver, std::nullopt);
}

bool SingleThreadedDispatcher::rasterize_area(region::Target target, std::uint16_t width, std::uint16_t height,
                                              RasterOptions options, std::span<const EncodedPaint> paints,
                                              const fine::ImageResolver& resolver, RectU16 area) {
    rasterize_in(target, width, height, options, paints, resolver, area);
    return true;
}

// Buckets the scene but leaves the painting to whoever holds the returned Rows. The dispatcher has
// no bucketer afterwards: another paint would panic in borrow_bucketer, and empty_out refuses it
// as a spare.
Rows SingleThreadedDispatcher::into_rows(std::uint16_t width, std::uint16_t height, RasterOptions options,
                                         std::vector<EncodedPaint> paints, ImageRegistry images) {
    settle();
    const auto outputs = rasterize_filter_layers(options.high_precision, paints, images);
    auto& b = borrow_bucketer();
    b.reset(RectU16{0, 0, width, height});
    b.bucket_commands(recorder.nodes, coarse::CommandBucketer::Scene{recorder.draws, recorder.layers,
                                                                     strip_storage.storage.strips, paints, outputs});
    // Nothing is painted here, so the loan ends before the bucketer itself moves out.
    bucketer_borrowed_ = false;
    Rows rows;
    rows.bucketer = std::move(bucketer);
    // Commands refer to coverage bytes and paints by index, so these have to travel with the
    // bucketer unchanged.
    rows.alphas = std::move(strip_storage.storage.alphas);
    rows.paints = std::move(paints);
    rows.images = std::move(images);
    rows.width = width;
    rows.height = height;
    rows.high_precision = options.high_precision;
    rows.load_target = options.load_target;
    rows.level = level;
    // The strips have all been turned into commands and their list can be reused at once, unlike
    // the coverage bytes, which painting still reads.
    keep::pool::give(std::move(strip_storage.storage.strips), {});
    strip_storage.storage.strips = {};
    strip_storage.storage.alphas = {};
    return rows;
}

}  // namespace strata_cpu
