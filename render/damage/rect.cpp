/*
 * Joins and intersects rectangles in twips, where a sentinel marks an invalid one, and in pixels,
 * where emptiness follows from the edges.
 */
#include "render/damage/rect.hpp"

#include <algorithm>

namespace pennon_render::damage {

TwipsRect twips_union(const TwipsRect& a, const TwipsRect& b) {
    if (!is_valid(a)) return b;
    if (!is_valid(b)) return a;
    return {std::min(a.x_min, b.x_min), std::max(a.x_max, b.x_max), std::min(a.y_min, b.y_min),
            std::max(a.y_max, b.y_max)};
}

TwipsRect twips_intersection(const TwipsRect& a, const TwipsRect& b) {
    if (!is_valid(a) || !is_valid(b)) return INVALID_TWIPS_RECT;
    TwipsRect r{std::max(a.x_min, b.x_min), std::min(a.x_max, b.x_max), std::max(a.y_min, b.y_min),
                std::min(a.y_max, b.y_max)};
    // Strict, so twips rectangles that share just an edge give a valid one of zero width or
    // height.
    if (r.x_min > r.x_max || r.y_min > r.y_max) return INVALID_TWIPS_RECT;
    return r;
}

Rect rect_union(const Rect& a, const Rect& b) {
    if (a.is_empty()) return b;
    if (b.is_empty()) return a;
    return {std::min(a.x_min, b.x_min), std::min(a.y_min, b.y_min), std::max(a.x_max, b.x_max),
            std::max(a.y_max, b.y_max)};
}

Rect rect_intersection(const Rect& a, const Rect& b) {
    return {std::max(a.x_min, b.x_min), std::max(a.y_min, b.y_min), std::min(a.x_max, b.x_max),
            std::min(a.y_max, b.y_max)};
}

// Spans 0 to 10 and 20 to 30 intersect to x_min 20, x_max 10; writing this as zeros makes all
// empty results compare equal.
Rect clipped(const Rect& a, const Rect& clip) {
    Rect r = rect_intersection(a, clip);
    return r.is_empty() ? Rect{} : r;
}

}  // namespace pennon_render::damage
