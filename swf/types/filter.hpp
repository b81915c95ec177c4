/*
 * Holds each kind of filter as a plain record and wraps them all in one variant type. The flag
 * types keep the byte as one value and extract the pass count on demand, with a layout that
 * differs between filters. Records sit in boxes, so copying a filter copies its record deeply and
 * comparing looks at the contents. Code that handles a filter asks for its id or requests a record
 * type and gets null if another kind is stored.
 */
#pragma once
// The FILTER records of placed objects and button records.
#include <cstdint>
#include <variant>
#include <vector>

#include "swf/types/box.hpp"
#include "swf/types/shape.hpp"
#include "swf/value_types.hpp"

namespace swf::types {

// The pass count sits in the upper five bits here, not the lower ones as in the other flag types.
// The shift drops the low three bits, so 0x18 gives 3 passes.
struct BlurFilterFlags {
    std::uint8_t bits = 0;
    static constexpr std::uint8_t PASSES = 0xF8;
    constexpr std::uint8_t num_passes() const { return bits >> 3; }
    friend constexpr bool operator==(BlurFilterFlags, BlurFilterFlags) = default;
};
// The pass count takes the low five bits: 0xA3 is inner glow, composite source and 3 passes.
struct GlowFilterFlags {
    std::uint8_t bits = 0;
    static constexpr std::uint8_t INNER_GLOW = 0x80;
    static constexpr std::uint8_t KNOCKOUT = 0x40;
    static constexpr std::uint8_t COMPOSITE_SOURCE = 0x20;
    static constexpr std::uint8_t PASSES = 0x1F;
    constexpr std::uint8_t num_passes() const { return bits & PASSES; }
    friend constexpr bool operator==(GlowFilterFlags, GlowFilterFlags) = default;
};
struct DropShadowFilterFlags {
    std::uint8_t bits = 0;
    static constexpr std::uint8_t INNER_SHADOW = 0x80;
    static constexpr std::uint8_t KNOCKOUT = 0x40;
    static constexpr std::uint8_t COMPOSITE_SOURCE = 0x20;
    static constexpr std::uint8_t PASSES = 0x1F;
    constexpr std::uint8_t num_passes() const { return bits & PASSES; }
    friend constexpr bool operator==(DropShadowFilterFlags, DropShadowFilterFlags) = default;
};
// The extra flag at 0x10 leaves four bits for the passes, at most 15. 0x35 gives 5 here, while the
// drop shadow mask would make it 21.
struct BevelFilterFlags {
    std::uint8_t bits = 0;
    static constexpr std::uint8_t INNER_SHADOW = 0x80;
    static constexpr std::uint8_t KNOCKOUT = 0x40;
    static constexpr std::uint8_t COMPOSITE_SOURCE = 0x20;
    static constexpr std::uint8_t ON_TOP = 0x10;
    static constexpr std::uint8_t PASSES = 0x0F;
    constexpr std::uint8_t num_passes() const { return bits & PASSES; }
    friend constexpr bool operator==(BevelFilterFlags, BevelFilterFlags) = default;
};
using GradientFilterFlags = BevelFilterFlags;
struct ConvolutionFilterFlags {
    std::uint8_t bits = 0;
    static constexpr std::uint8_t CLAMP = 0x02;
    static constexpr std::uint8_t PRESERVE_ALPHA = 0x01;
    friend constexpr bool operator==(ConvolutionFilterFlags, ConvolutionFilterFlags) = default;
};

struct DropShadowFilter {
    Color color;
    Fixed16 blur_x, blur_y, angle, distance;
    Fixed8 strength;
    DropShadowFilterFlags flags;
    friend bool operator==(const DropShadowFilter&, const DropShadowFilter&) = default;
};
struct BlurFilter {
    Fixed16 blur_x, blur_y;
    BlurFilterFlags flags;
    friend bool operator==(const BlurFilter&, const BlurFilter&) = default;
};
struct GlowFilter {
    Color color;
    Fixed16 blur_x, blur_y;
    Fixed8 strength;
    GlowFilterFlags flags;
    friend bool operator==(const GlowFilter&, const GlowFilter&) = default;
};
struct BevelFilter {
    Color shadow_color;
    Color highlight_color;
    Fixed16 blur_x, blur_y, angle, distance;
    Fixed8 strength;
    BevelFilterFlags flags;
    friend bool operator==(const BevelFilter&, const BevelFilter&) = default;
};
struct GradientFilter {
    std::vector<GradientRecord> colors;
    Fixed16 blur_x, blur_y, angle, distance;
    Fixed8 strength;
    GradientFilterFlags flags;
    friend bool operator==(const GradientFilter&, const GradientFilter&) = default;
};
struct ConvolutionFilter {
    std::uint8_t num_matrix_rows = 0;
    std::uint8_t num_matrix_cols = 0;
    std::vector<float> matrix;
    float divisor = 0;
    float bias = 0;
    Color default_color;
    ConvolutionFilterFlags flags;
    friend bool operator==(const ConvolutionFilter&, const ConvolutionFilter&) = default;
};
struct ColorMatrixFilter {
    // Starts as all zeros, not as an identity matrix.
    float matrix[20] = {};
    // Compares as floats, so 0 equals -0 and a matrix containing NaN is not equal even to itself.
    friend bool operator==(const ColorMatrixFilter& a, const ColorMatrixFilter& b) {
        for (int i = 0; i < 20; ++i)
            if (a.matrix[i] != b.matrix[i]) return false;
        return true;
    }
};

// Variant index = filter id. Gradient glow and gradient bevel share a record
// type, so they are told apart by tag wrappers.
struct GradientGlowFilter {
    // The wrapper makes this a type of its own. std::get_if by type needs a type that occurs once
    // in the variant, which a bare Box<GradientFilter> for both gradients would break.
    Box<GradientFilter> filter;
    friend bool operator==(const GradientGlowFilter&, const GradientGlowFilter&) = default;
};
struct GradientBevelFilter {
    Box<GradientFilter> filter;
    friend bool operator==(const GradientBevelFilter&, const GradientBevelFilter&) = default;
};

struct Filter {
    using Variant =
        std::variant<Box<DropShadowFilter>, Box<BlurFilter>, Box<GlowFilter>, Box<BevelFilter>, GradientGlowFilter,
                     Box<ConvolutionFilter>, Box<ColorMatrixFilter>, GradientBevelFilter>;
    // A default-constructed Filter is a drop shadow with default fields, id 0, not an empty state.
    Variant value;

    // The filter id of the file (0 drop shadow ... 7 gradient bevel).
    std::size_t id() const { return value.index(); }
    // T is the record type without its box, such as BlurFilter. The pointer refers into this
    // filter and lasts only until its value is replaced or destroyed.
    template <class T>
    const T* get() const {
        // GradientFilter matches both gradient kinds, so a caller that must tell glow from bevel
        // also checks for id 4 or 7.
        if constexpr (std::is_same_v<T, GradientFilter>) {
            if (auto* g = std::get_if<GradientGlowFilter>(&value)) return g->filter.get();
            if (auto* g = std::get_if<GradientBevelFilter>(&value)) return g->filter.get();
            return nullptr;
        } else {
            auto* b = std::get_if<Box<T>>(&value);
            return b ? b->get() : nullptr;
        }
    }
    friend bool operator==(const Filter&, const Filter&) = default;
};

}  // namespace swf::types
