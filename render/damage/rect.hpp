#pragma once
// Pixel rectangles of the damage planner and what one top-level command costs
// to draw. Edges are signed so that reaches past the target's top-left corner
// stay exact; the right and bottom edges are exclusive.
#include <cstdint>

#include "swf/value_types.hpp"

namespace pennon_render::damage {

using TwipsRect = swf::Rectangle<swf::Twips>;

inline constexpr std::int32_t INVALID_TWIPS = 0x7FFFFFF;
inline constexpr TwipsRect INVALID_TWIPS_RECT{swf::Twips{INVALID_TWIPS}, swf::Twips{INVALID_TWIPS},
                                              swf::Twips{INVALID_TWIPS}, swf::Twips{INVALID_TWIPS}};
// Only x_min is looked at, as everywhere in the drawing code.
constexpr bool is_valid(const TwipsRect& r) { return r.x_min.get() != INVALID_TWIPS; }
TwipsRect twips_union(const TwipsRect& a, const TwipsRect& b);
TwipsRect twips_intersection(const TwipsRect& a, const TwipsRect& b);

inline constexpr std::int32_t EVERYTHING_EDGE = 1 << 30;

struct Rect {
    std::int32_t x_min = 0;
    std::int32_t y_min = 0;
    std::int32_t x_max = 0;
    std::int32_t y_max = 0;

    static constexpr Rect everything() {
        return {-EVERYTHING_EDGE, -EVERYTHING_EDGE, EVERYTHING_EDGE, EVERYTHING_EDGE};
    }
    constexpr bool is_empty() const { return x_min >= x_max || y_min >= y_max; }
    constexpr std::uint64_t area() const {
        if (is_empty()) return 0;
        return std::uint64_t{static_cast<std::uint32_t>(x_max - x_min)} *
               std::uint64_t{static_cast<std::uint32_t>(y_max - y_min)};
    }
    // Strictly overlapping: rectangles that only touch share no pixel.
    constexpr bool overlaps(const Rect& o) const {
        return (x_min > o.x_min ? x_min : o.x_min) < (x_max < o.x_max ? x_max : o.x_max) &&
               (y_min > o.y_min ? y_min : o.y_min) < (y_max < o.y_max ? y_max : o.y_max);
    }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// An empty operand gives way to the other one.
Rect rect_union(const Rect& a, const Rect& b);
// Component-wise; may be empty (and not normalised).
Rect rect_intersection(const Rect& a, const Rect& b);
// As above with an empty result written as (0, 0, 0, 0).
Rect clipped(const Rect& a, const Rect& clip);

struct Work {
    std::uint32_t draws = 0;
    std::uint32_t indices = 0;
    bool bitmap = false;
    friend constexpr bool operator==(const Work&, const Work&) = default;
};

}  // namespace pennon_render::damage
