#pragma once
// SWF shape definitions turned into drawable paths: one closed fill path per
// fill style and layer, and the stroke paths of each line style, in twips.
#include <algorithm>
#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "swf/types/shape.hpp"

namespace pennon_render {

struct ShapePoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool is_control = false;
    // Position only; the control flag is ignored.
    bool same_place(const ShapePoint& o) const { return x == o.x && y == o.y; }
};

struct DrawCommand {
    enum class Tag : std::uint8_t { MoveTo = 0, LineTo = 1, QuadraticCurveTo = 2, CubicCurveTo = 3 };
    Tag tag = Tag::MoveTo;
    // MoveTo/LineTo: p[0]. Quadratic: control p[0], anchor p[1]. Cubic: p[0], p[1], anchor p[2].
    swf::Point<std::int32_t> p[3]{};

    static DrawCommand move_to(std::int32_t x, std::int32_t y) { return {Tag::MoveTo, {{x, y}, {}, {}}}; }
    static DrawCommand line_to(std::int32_t x, std::int32_t y) { return {Tag::LineTo, {{x, y}, {}, {}}}; }
    static DrawCommand quad_to(std::int32_t cx, std::int32_t cy, std::int32_t x, std::int32_t y) {
        return {Tag::QuadraticCurveTo, {{cx, cy}, {x, y}, {}}};
    }
    static DrawCommand cubic_to(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by, std::int32_t x,
                                std::int32_t y) {
        return {Tag::CubicCurveTo, {{ax, ay}, {bx, by}, {x, y}}};
    }
    // The point the pen ends at.
    swf::Point<std::int32_t> end() const {
        switch (tag) {
            case Tag::QuadraticCurveTo: return p[1];
            case Tag::CubicCurveTo: return p[2];
            default: return p[0];
        }
    }
    friend bool operator==(const DrawCommand&, const DrawCommand&) = default;
};

enum class FillRule : std::uint8_t { EvenOdd = 0, NonZero = 1 };
enum class LineScaleMode : std::uint8_t { None = 0, Horizontal = 1, Vertical = 2, Both = 3 };
const char* fill_rule_name(FillRule r);
const char* line_scale_mode_name(LineScaleMode m);

struct FillRuleParseError {};
// Exactly "evenOdd" or "nonZero". Takes the text as code units (8- or 16-bit alike).
std::expected<FillRule, FillRuleParseError> fill_rule_from_units(std::u16string_view text);
std::expected<FillRule, FillRuleParseError> fill_rule_from_units(std::string_view text);

struct DistilledPath {
    enum class Kind : std::uint8_t { Fill, Stroke };
    Kind kind = Kind::Fill;
    // Borrowed from the source definition.
    const swf::types::FillStyle* fill_style = nullptr;
    const swf::types::LineStyle* line_style = nullptr;
    std::vector<DrawCommand> commands;
    FillRule winding_rule = FillRule::EvenOdd;  // fills
    bool is_closed = false;                     // strokes
};

// Borrows the style records of the definition it came from.
struct DistilledShape {
    std::vector<DistilledPath> paths;
    swf::Rectangle<swf::Twips> shape_bounds;
    swf::Rectangle<swf::Twips> edge_bounds;
    std::uint16_t id = 0;
    // Remade at each of its last drawings (a drawing cleared and filled again
    // every frame): what a renderer keeps for a shape to draw it again is
    // wasted on this one.
    bool transient = false;

    static DistilledShape from(const swf::types::Shape& shape);
};

// Exact bounds of a record list's outline (no stroke widths); the invalid
// rectangle (all 0x7FFFFFF) when the list adds no point.
swf::Rectangle<swf::Twips> calculate_shape_bounds(const std::vector<swf::types::ShapeRecord>& records);

// One quadratic segment's bounds grown by half a stroke width.
swf::Rectangle<swf::Twips> quadratic_curve_bounds_general(swf::Point<std::int32_t> start, std::int32_t stroke_width,
                                                          swf::Point<std::int32_t> control,
                                                          swf::Point<std::int32_t> anchor);
inline swf::Rectangle<swf::Twips> quadratic_curve_bounds(swf::Point<std::int32_t> start, std::int32_t stroke_width,
                                                         swf::Point<std::int32_t> control,
                                                         swf::Point<std::int32_t> anchor) {
    // Inline for the commonest curve (every arc of a circle): no stroke to
    // widen by and the control between the ends on both axes, so the ends
    // bound it, as the general form finds too.
    const auto between = [](std::int32_t s, std::int32_t c, std::int32_t a) {
        return std::min(s, a) <= c && c <= std::max(s, a);
    };
    if (stroke_width / 2 == 0 && between(start.x, control.x, anchor.x) && between(start.y, control.y, anchor.y))
        return {swf::Twips{std::min(start.x, anchor.x)}, swf::Twips{std::max(start.x, anchor.x)},
                swf::Twips{std::min(start.y, anchor.y)}, swf::Twips{std::max(start.y, anchor.y)}};
    return quadratic_curve_bounds_general(start, stroke_width, control, anchor);
}

// Rounds half away from zero, saturating; NaN gives 0.
std::int32_t round_twips_saturating(double twips);

}  // namespace pennon_render
