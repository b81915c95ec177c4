/*
 * Turns a frame's damage into at most 8 rectangles to redraw, then thins out the command list to
 * match them. Damage::redraw_in clips each region, joins neighbours through add_merging, and picks
 * a whole redraw when too much area is left. Later, cull uses the reach recorded per top-level
 * command to drop those outside the rectangles. Its mask bits stand for positions in the span it
 * is given, so that order must be kept afterwards.
 */
#include "render/damage/drawn_frame.hpp"

#include <algorithm>

namespace pennon_render::damage {

namespace {

constexpr std::size_t MERGE_LIST_LIMIT = 32;
constexpr std::int32_t FIRST_DISTANCE = 16;

// Areas are unsigned, but the joining cost of overlapping rectangles is negative and would wrap
// around.
std::int64_t as_signed(std::uint64_t v) { return static_cast<std::int64_t>(v); }

// Fills the hole with the last element, so the order of the list is not kept.
void take_out(std::vector<Rect>& list, std::size_t i) {
    list[i] = list.back();
    list.pop_back();
}

bool close_to(const Rect& q, const Rect& r, std::int32_t distance) {
    const std::int64_t gap =
        std::max({std::int64_t{q.x_min} - r.x_max, std::int64_t{r.x_min} - q.x_max, std::int64_t{q.y_min} - r.y_max,
                  std::int64_t{r.y_min} - q.y_max, std::int64_t{0}});
    // Overlapping or touching rectangles have gap 0 and join at any positive distance.
    if (gap < distance) return true;
    const double whole = static_cast<double>(rect_union(r, q).area());
    const double waste = whole - static_cast<double>(r.area()) - static_cast<double>(q.area());
    // Farther ones join if at most a quarter of the union is waste. Two 100 by 100 squares 40
    // apart span 24000 pixels with 4000 wasted, below the allowed 6000.
    return waste <= 0.25 * whole;
}

std::int32_t doubled(std::int32_t distance) {
    const std::int64_t d = std::int64_t{distance} * 2;
    // Jumps to the maximum, which exceeds any gap inside the clipped target. At the latest then
    // everything joins, so the coarsening loop ends.
    return d >= (std::int64_t{1} << 30) ? INT32_MAX : static_cast<std::int32_t>(d);
}

}  // namespace

void add_merging(std::vector<Rect>& list, Rect r, std::int32_t distance) {
    for (std::size_t i = 0; i < list.size();) {
        if (close_to(list[i], r, distance)) {
            r = rect_union(r, list[i]);
            take_out(list, i);
            // The grown rectangle may now be close to ones already passed over, so the scan starts
            // again.
            i = 0;
        } else {
            ++i;
        }
    }
    list.push_back(r);
}

Redraw Damage::redraw_in(std::optional<Damage> damage, std::uint32_t width, std::uint32_t height, std::size_t maximum) {
    if (!damage) return {Redraw::Kind::WholeUnknown, {}};
    const auto w = static_cast<std::int32_t>(std::min<std::uint32_t>(width, EVERYTHING_EDGE));
    const auto h = static_cast<std::int32_t>(std::min<std::uint32_t>(height, EVERYTHING_EDGE));
    // A maximum of 0 still allows one rectangle; 8 is as many as the mask bits of cull can tell
    // apart.
    const std::size_t limit = std::clamp<std::size_t>(maximum, 1, 8);

    std::vector<Rect> list;
    list.reserve(MERGE_LIST_LIMIT + 1);
    std::int32_t distance = FIRST_DISTANCE;
    for (Rect r : damage->rects) {
        r = {std::max(r.x_min, 0), std::max(r.y_min, 0), std::min(r.x_max, w), std::min(r.y_max, h)};
        if (r.is_empty()) continue;
        add_merging(list, r, distance);
        // Coarser merging keeps the list short however many rectangles come.
        while (list.size() > MERGE_LIST_LIMIT) {
            distance = doubled(distance);
            std::vector<Rect> coarser;
            coarser.reserve(MERGE_LIST_LIMIT + 1);
            for (const Rect& q : list) add_merging(coarser, q, distance);
            list = std::move(coarser);
        }
    }

    while (list.size() > limit) {
        std::size_t bi = 0, bj = 1;
        // Picks the pair whose union adds the least area beyond the two rectangles.
        std::int64_t best = INT64_MAX;
        for (std::size_t i = 0; i < list.size(); ++i) {
            for (std::size_t j = i + 1; j < list.size(); ++j) {
                const std::int64_t cost = as_signed(rect_union(list[i], list[j]).area()) - as_signed(list[i].area()) -
                                          as_signed(list[j].area());
                if (cost < best) {
                    best = cost;
                    bi = i;
                    bj = j;
                }
            }
        }
        const Rect joined = rect_union(list[bi], list[bj]);
        // The later index goes first: taking out bi first could move the element at bj.
        take_out(list, bj);
        take_out(list, bi);
        add_merging(list, joined, distance);
    }

    if (list.empty()) return {Redraw::Kind::Unchanged, {}};
    double total = 0;
    // Rectangles that overlap have been joined, so no pixel is counted twice. On an 800 by 600
    // target a single 600 by 400 rectangle reaches the half.
    for (const Rect& r : list) total += static_cast<double>(r.area());
    if (total >= 0.5 * static_cast<double>(width) * static_cast<double>(height)) return {Redraw::Kind::WholeLarge, {}};
    std::stable_sort(list.begin(), list.end(), [](const Rect& a, const Rect& b) {
        return a.y_min != b.y_min ? a.y_min < b.y_min : a.x_min < b.x_min;
    });
    return {Redraw::Kind::Rects, std::move(list)};
}

std::vector<std::uint8_t> cull(const DrawnFrame& frame, CommandList& list, std::span<const Rect> rects) {
    auto& commands = list.commands();
    // The records do not line up with the commands, so all are kept and drawn in every rectangle.
    if (frame.cull.size() != commands.size()) return std::vector<std::uint8_t>(commands.size(), 255);
    std::vector<std::uint8_t> masks;
    masks.reserve(commands.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        // A command without a recorded reach may touch anything and keeps all bits set.
        std::uint8_t mask = 255;
        if (const auto& reach = frame.cull[i]) {
            mask = 0;
            for (std::size_t k = 0; k < rects.size(); ++k)
                if (reach->overlaps(rects[k])) mask |= static_cast<std::uint8_t>(1u << (k % 8));
        }
        // Blends and alpha masks pass through so that later layer placements stay as recorded.
        const bool nested = std::holds_alternative<cmd::Blend>(commands[i]) ||
                            std::holds_alternative<cmd::RenderAlphaMask>(commands[i]);
        if (mask == 0 && !nested) continue;
        // Kept commands are moved forward in place, which preserves drawing order; the test avoids
        // moving one onto itself.
        if (kept != i) commands[kept] = std::move(commands[i]);
        ++kept;
        masks.push_back(mask);
    }
    commands.erase(commands.begin() + static_cast<std::ptrdiff_t>(kept), commands.end());
    return masks;
}

}  // namespace pennon_render::damage
