/*
 * Models a vector shape as style lists plus a run of records that draw with them. FillStyle and
 * ShapeRecord each wrap a std::variant, and callers branch on the alternative with get_if. Edge
 * records move a pen by relative deltas, while a StyleChange can place it outright, select styles
 * by index or bring new lists. Records therefore make sense only when read in order from the
 * first.
 */
#pragma once
// Vector shapes: fill and line styles, gradients and shape records.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "swf/types/box.hpp"
#include "swf/value_types.hpp"

namespace swf::types {

struct ShapeFlag {
    std::uint8_t bits = 0;
    static constexpr std::uint8_t HAS_SCALING_STROKES = 0x01;
    static constexpr std::uint8_t HAS_NON_SCALING_STROKES = 0x02;
    static constexpr std::uint8_t NON_ZERO_WINDING_RULE = 0x04;
    constexpr bool contains(std::uint8_t f) const { return (bits & f) == f; }
    friend constexpr bool operator==(ShapeFlag, ShapeFlag) = default;
};

enum class GradientSpread : std::uint8_t { Pad = 0, Reflect = 1, Repeat = 2 };
enum class GradientInterpolation : std::uint8_t { Rgb = 0, LinearRgb = 1 };

struct GradientRecord {
    std::uint8_t ratio = 0;
    Color color;
    friend constexpr bool operator==(const GradientRecord&, const GradientRecord&) = default;
};

// Packs the five bytes into separate positions, so with a 64-bit size_t distinct records never
// collide: ratio 1 with colour 02 03 04 05 gives 0x0102030405. The shift by 32 needs a size_t
// wider than 32 bits.
struct GradientRecordHash {
    std::size_t operator()(const GradientRecord& r) const {
        return (std::size_t{r.ratio} << 32) | (std::size_t{r.color.r} << 24) | (std::size_t{r.color.g} << 16) |
               (std::size_t{r.color.b} << 8) | r.color.a;
    }
};

struct Gradient {
    Matrix matrix;
    GradientSpread spread = GradientSpread::Pad;
    GradientInterpolation interpolation = GradientInterpolation::Rgb;
    std::vector<GradientRecord> records;
    friend bool operator==(const Gradient&, const Gradient&) = default;
};

// Same layout as RadialGradient but a separate type, so that the variant in FillStyle can tell the
// two apart.
struct LinearGradient {
    Gradient gradient;
    friend bool operator==(const LinearGradient&, const LinearGradient&) = default;
};
struct RadialGradient {
    Gradient gradient;
    friend bool operator==(const RadialGradient&, const RadialGradient&) = default;
};
struct FocalGradient {
    Gradient gradient;
    Fixed8 focal_point;
    friend bool operator==(const FocalGradient&, const FocalGradient&) = default;
};
struct BitmapFill {
    std::uint16_t id = 0;
    Matrix matrix;
    bool is_smoothed = false;
    bool is_repeating = false;
    friend bool operator==(const BitmapFill&, const BitmapFill&) = default;
};

// What one of a record's alternatives is made from: its converting
// constructor is a template, built only where it is used.
template <class T, class Variant>
concept MakesAlternative = std::is_constructible_v<Variant, T&&>;

struct FillStyle {
    using Variant = std::variant<Color, LinearGradient, RadialGradient, FocalGradient, BitmapFill>;
    Variant value;

    // Out of line or templates: an inline body would make every unit that
    // includes this header build the variant's copy, move and visit code.
    FillStyle();  // plain black
    // The constraint rejects FillStyle itself, so copying a non-const FillStyle picks the copy
    // constructor and not this template.
    template <MakesAlternative<Variant> T>
    FillStyle(T&& v) : value(std::forward<T>(v)) {}  // NOLINT: variants convert implicitly
    // Null when another alternative is held. The pointer looks into this object, so it dies with
    // it or when value switches to another alternative.
    template <class T>
    const T* get_if() const {
        return std::get_if<T>(&value);
    }
    template <class T>
    bool is() const {
        return std::holds_alternative<T>(value);
    }
    friend bool operator==(const FillStyle&, const FillStyle&) = default;
};

// Joins and caps are two-bit fields, the rest single bits. contains(ROUND) is true for any value
// because ROUND is 0, so test a join with join_style(), which leaves the field unshifted: bits
// 0x0028 give 0x0020, MITER.
struct LineStyleFlag {
    std::uint16_t bits = 0;
    static constexpr std::uint16_t PIXEL_HINTING = 0x0001;
    static constexpr std::uint16_t NO_V_SCALE = 0x0002;
    static constexpr std::uint16_t NO_H_SCALE = 0x0004;
    static constexpr std::uint16_t HAS_FILL = 0x0008;
    static constexpr std::uint16_t JOIN_STYLE = 0x0030;
    static constexpr std::uint16_t START_CAP_STYLE = 0x00C0;
    static constexpr std::uint16_t END_CAP_STYLE = 0x0300;
    static constexpr std::uint16_t NO_CLOSE = 0x0400;
    static constexpr std::uint16_t ROUND = 0x0000;
    static constexpr std::uint16_t BEVEL = 0x0010;
    static constexpr std::uint16_t MITER = 0x0020;
    constexpr bool contains(std::uint16_t f) const { return (bits & f) == f; }
    constexpr std::uint16_t join_style() const { return bits & JOIN_STYLE; }
    friend constexpr bool operator==(LineStyleFlag, LineStyleFlag) = default;
};

// with_color clears only HAS_FILL, so width, miter_limit, joins and caps survive: flags 0x0028
// become 0x0020.
struct LineStyle {
    Twips width;
    FillStyle fill_style;
    LineStyleFlag flags;
    Fixed8 miter_limit;

    // The style painted with a plain colour.
    LineStyle with_color(Color color) const;
    friend bool operator==(const LineStyle&, const LineStyle&) = default;
};

struct ShapeStyles {
    std::vector<FillStyle> fill_styles;
    std::vector<LineStyle> line_styles;
    friend bool operator==(const ShapeStyles&, const ShapeStyles&) = default;
};

struct ShapeStylesRead {
    ShapeStyles styles;
    std::uint8_t num_fill_bits = 0;
    std::uint8_t num_line_bits = 0;
};

// An empty optional leaves the current setting alone, whereas index 0 selects no style; SWF style
// indices count from 1. After new_styles, indices refer to the new lists.
struct StyleChangeData {
    std::optional<Point<Twips>> move_to;
    std::optional<std::uint32_t> fill_style_0;
    std::optional<std::uint32_t> fill_style_1;
    std::optional<std::uint32_t> line_style;
    std::optional<ShapeStyles> new_styles;
    friend bool operator==(const StyleChangeData&, const StyleChangeData&) = default;
};

// A variant is as large as its largest alternative, so a StyleChangeData held inline and not
// behind Box would swell every edge record.
struct StyleChange {
    Box<StyleChangeData> data;
    friend bool operator==(const StyleChange&, const StyleChange&) = default;
};
struct StraightEdge {
    PointDelta<Twips> delta;
    friend constexpr bool operator==(const StraightEdge&, const StraightEdge&) = default;
};
// The deltas chain: from a pen at (100, 100), control_delta (20, 0) and anchor_delta (0, 20) put
// the control point at (120, 100) and the end at (120, 120).
struct CurvedEdge {
    PointDelta<Twips> control_delta;
    PointDelta<Twips> anchor_delta;
    friend constexpr bool operator==(const CurvedEdge&, const CurvedEdge&) = default;
};

// There is no default constructor, so growing a vector of records with resize needs a fill value.
struct ShapeRecord {
    using Variant = std::variant<StyleChange, StraightEdge, CurvedEdge>;
    Variant value;

    template <MakesAlternative<Variant> T>
    ShapeRecord(T&& v) : value(std::forward<T>(v)) {}  // NOLINT: as FillStyle's
    template <class T>
    const T* get_if() const {
        return std::get_if<T>(&value);
    }
    friend bool operator==(const ShapeRecord&, const ShapeRecord&) = default;
};

struct ShapeContext {
    std::uint8_t swf_version = 0;
    std::uint8_t shape_version = 0;
    std::uint8_t num_fill_bits = 0;
    std::uint8_t num_line_bits = 0;
};

struct Shape {
    std::uint8_t version = 0;
    std::uint16_t id = 0;
    Rectangle<Twips> shape_bounds;
    Rectangle<Twips> edge_bounds;
    ShapeFlag flags;
    ShapeStyles styles;
    std::vector<ShapeRecord> shape;
    friend bool operator==(const Shape&, const Shape&) = default;
};

}  // namespace swf::types
