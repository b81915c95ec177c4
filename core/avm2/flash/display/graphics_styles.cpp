/*
 * Turns the numbers, names and options of drawing calls into SWF fill and line styles. The fill
 * builders combine the colour, matrix and fixed-point helpers, while line_style packs the join,
 * scale and cap choices that the name lookups produce into one set of flags. Numbers out of range
 * are clamped or saturated, and unknown names fall back to a default, except for the gradient
 * kind, which gives none. No function keeps state.
 */
#include "core/avm2/flash/display/graphics_styles.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/rules/units.hpp"
#include "swf/value_types.hpp"
#include "wstr/ops.hpp"

namespace pennon_avm2_flash {

namespace {

using swf::types::LineStyleFlag;

// Both limits are exact as doubles, so the range tests that use them have no rounding of their
// own.
constexpr double kI32Min = -2147483648.0;
constexpr double kI32Max = 2147483647.0;

// Cut toward zero into the signed 32-bit range; NaN as 0.
std::int32_t saturating_i32(double v) {
    if (std::isnan(v)) return 0;
    // The range is tested before the cast because converting a double that does not fit an int32
    // is undefined behaviour.
    if (v >= kI32Max) return std::numeric_limits<std::int32_t>::max();
    if (v <= kI32Min) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// For products already formed in 64 bits, where the overflow can still be seen.
std::int32_t saturating_i32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// A 32-bit float matrix entry as 16.16, the product taken in float arithmetic.
swf::Fixed16 fixed16_from(float v) {
    // 1.5 gives 98304 and 0.1 gives 6553, cut from 6553.6. From 32768 upwards the result stays at
    // the largest 16.16 value.
    float scaled = v * 65536.0f;
    return swf::Fixed16::from_bits(saturating_i32(static_cast<double>(scaled)));
}

bool is(pennon_wstr::WStr s, const char* name) { return s == pennon_wstr::WStr::from_latin1(name); }

}  // namespace

std::uint8_t alpha_byte(double alpha) {
    double a = alpha * 255.0;
    // std::clamp would let a NaN through, and casting that to a byte is undefined. An ordinary
    // value is cut, so 0.5 gives 127.5 and then 127.
    if (std::isnan(a)) return 0;
    return static_cast<std::uint8_t>(std::clamp(a, 0.0, 255.0));
}

// Each cast keeps just the low eight bits, so the shifts need no mask: 0x12345678 gives 0x34, 0x56
// and 0x78.
swf::Color color_from_rgb(std::uint32_t rgb, std::uint8_t alpha) {
    return swf::Color{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                      static_cast<std::uint8_t>(rgb), alpha};
}

swf::types::FillStyle solid_fill(std::uint32_t rgb, double alpha) {
    return swf::types::FillStyle(color_from_rgb(rgb, alpha_byte(alpha)));
}

swf::Fixed8 fixed8_from(double value) { return swf::Fixed8::from_bits(pennon_rules::fixed8_bits(value)); }

// The offsets are cut here, unlike in pixels_to_twips, which rounds: 0.09 pixels is 1.8 twips and
// gives 1 here but 2 there.
pennon_render::Matrix matrix_from_numbers(double a, double b, double c, double d, double tx, double ty) {
    pennon_render::Matrix m;
    m.a = static_cast<float>(a);
    m.b = static_cast<float>(b);
    m.c = static_cast<float>(c);
    m.d = static_cast<float>(d);
    m.tx = swf::Twips::from_pixels(tx);
    m.ty = swf::Twips::from_pixels(ty);
    return m;
}

swf::types::Matrix gradient_matrix(const std::optional<pennon_render::Matrix>& matrix) {
    if (!matrix) return swf::types::Matrix::identity();
    return swf::types::Matrix{fixed16_from(matrix->a),
                              fixed16_from(matrix->b),
                              fixed16_from(matrix->c),
                              fixed16_from(matrix->d),
                              matrix->tx,
                              matrix->ty};
}

// The offsets are already twips and stay as they are; just a, b, c and d are scaled.
swf::types::Matrix bitmap_matrix(const std::optional<pennon_render::Matrix>& matrix) {
    constexpr std::int32_t kPixelTwips = 20;
    swf::types::Matrix m = gradient_matrix(matrix);
    if (!matrix) {
        // 20.0 in 16.16, which is 1310720. b and c keep the zeros of the identity, and the early
        // return avoids scaling a second time.
        m.a = swf::Fixed16::from_bits(65536 * kPixelTwips);
        m.d = m.a;
        return m;
    }
    // Scales beyond about ±1,638 would overflow 16.16: they stop at the ends.
    auto scaled = [](swf::Fixed16 v) {
        // The product is taken in 64 bits so that it can be limited: a scale of 2000 is 131072000,
        // and 20 times that is 2621440000, beyond the int32 range, so it stops at 2147483647.
        return swf::Fixed16::from_bits(saturating_i32(std::int64_t{v.get()} * kPixelTwips));
    };
    m.a = scaled(m.a);
    m.b = scaled(m.b);
    m.c = scaled(m.c);
    m.d = scaled(m.d);
    return m;
}

std::optional<GradientKind> gradient_kind_from_name(pennon_wstr::WStr name) {
    if (is(name, "linear")) return GradientKind::Linear;
    if (is(name, "radial")) return GradientKind::Radial;
    return std::nullopt;
}

swf::types::GradientSpread spread_from_name(pennon_wstr::WStr name) {
    if (is(name, "reflect")) return swf::types::GradientSpread::Reflect;
    if (is(name, "repeat")) return swf::types::GradientSpread::Repeat;
    return swf::types::GradientSpread::Pad;
}

swf::types::GradientInterpolation interpolation_from_name(pennon_wstr::WStr name) {
    return is(name, "linearRGB") ? swf::types::GradientInterpolation::LinearRgb
                                 : swf::types::GradientInterpolation::Rgb;
}

std::uint8_t default_ratio(std::size_t i, std::size_t n) {
    // Keeps n - 1 from being zero, or from wrapping when n is 0. Four records get 0, 85, 170 and
    // 255; three get 0, 127 and 255.
    if (n < 2) return 0;
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(i) * 255 / (n - 1));
}

// The limit comes before the cast, which would otherwise turn 256 into 0.
std::uint8_t ratio_from(std::uint32_t ratio) { return static_cast<std::uint8_t>(std::min<std::uint32_t>(ratio, 255)); }

// Not interchangeable with alpha_byte: 0.99999999 becomes 1.0 as a float and gives 255 here, while
// alpha_byte cuts 254.99 to 254.
std::uint8_t record_alpha(double alpha) {
    float a = static_cast<float>(alpha) * 255.0f;
    if (std::isnan(a)) return 0;
    return static_cast<std::uint8_t>(std::clamp(a, 0.0f, 255.0f));
}

// Five colours with three alphas and no ratios give three records. An array that is present but
// empty gives none, unlike an absent one, which does not count.
std::size_t gradient_record_count(std::size_t colors, std::optional<std::size_t> alphas,
                                  std::optional<std::size_t> ratios) {
    std::size_t n = colors;
    if (alphas) n = std::min(n, *alphas);
    if (ratios) n = std::min(n, *ratios);
    // Ratios are bytes, so no gradient holds more; a sparse array's length
    // alone would otherwise have every hole read, far past the time limit.
    return std::min(n, kMaxGradientRecords);
}

// Takes its arguments by value so that the records can be moved into the style without a copy. A
// linear gradient ignores the focal ratio.
swf::types::FillStyle gradient_fill(GradientArgs args) {
    swf::types::Gradient gradient{gradient_matrix(args.matrix), args.spread, args.interpolation,
                                  std::move(args.records)};
    if (args.kind == GradientKind::Linear)
        return swf::types::FillStyle(swf::types::LinearGradient{std::move(gradient)});
    // A ratio of -0.0 compares equal to 0.0 and is radial as well.
    if (args.focal_point_ratio == 0.0) return swf::types::FillStyle(swf::types::RadialGradient{std::move(gradient)});
    return swf::types::FillStyle(swf::types::FocalGradient{std::move(gradient), fixed8_from(args.focal_point_ratio)});
}

swf::types::FillStyle bitmap_fill(const BitmapFillArgs& args) {
    // The style takes smooth before repeat, the reverse of their order in BitmapFillArgs; both are
    // bool, so a swap would compile.
    return swf::types::FillStyle(swf::types::BitmapFill{args.id, bitmap_matrix(args.matrix), args.smooth, args.repeat});
}

JoinStyle joints_to_join_style(std::optional<pennon_wstr::WStr> joints, double miter_limit) {
    if (joints && is(*joints, "miter")) return {LineStyleFlag::MITER, fixed8_from(miter_limit)};
    if (joints && is(*joints, "bevel")) return {LineStyleFlag::BEVEL, swf::Fixed8::zero()};
    return {LineStyleFlag::ROUND, swf::Fixed8::zero()};
}

// The pairs are horizontal, then vertical. A mode names the direction that still scales, so
// "horizontal" makes line_style set NO_V_SCALE.
AllowScale scale_mode_to_allow_scale_bits(pennon_wstr::WStr scale_mode) {
    if (is(scale_mode, "none")) return {false, false};
    if (is(scale_mode, "horizontal")) return {true, false};
    if (is(scale_mode, "vertical")) return {false, true};
    return {true, true};
}

CapStyle caps_from_name(std::optional<pennon_wstr::WStr> caps) {
    if (caps && is(*caps, "none")) return CapStyle::None;
    if (caps && is(*caps, "square")) return CapStyle::Square;
    return CapStyle::Round;
}

swf::Twips line_width(double thickness) {
    // Clamping comes first, so 300 gives 255 pixels, or 5100 twips, and a negative thickness gives
    // 0. 2.5 rounds to 2 pixels, 40 twips, and 0.4 to a width of 0.
    double px = std::nearbyint(std::clamp(thickness, 0.0, 255.0));
    return swf::Twips{static_cast<std::int32_t>(px) * swf::Twips::kTwipsPerPixel};
}

swf::types::LineStyle line_style(const LineStyleArgs& args) {
    std::uint16_t bits = LineStyleFlag::NO_CLOSE | args.join.join;
    if (args.pixel_hinting) bits |= LineStyleFlag::PIXEL_HINTING;
    // The flags forbid scaling, so an allowed direction is one whose bit stays clear.
    if (!args.scale.vertical) bits |= LineStyleFlag::NO_V_SCALE;
    if (!args.scale.horizontal) bits |= LineStyleFlag::NO_H_SCALE;
    auto cap = static_cast<std::uint16_t>(args.caps);
    // The same cap goes to both ends of the line, in bits 6-7 for the start and bits 8-9 for the
    // end. Square, 2, gives 128 | 512 = 640; a cap value above 3 would spill into neighbouring
    // bits.
    bits |= static_cast<std::uint16_t>(cap * 64 | cap * 256);
    swf::types::LineStyle style;
    style.width = line_width(args.thickness);
    style.fill_style = swf::types::FillStyle(color_from_rgb(args.color, alpha_byte(args.alpha)));
    style.flags.bits = bits;
    // A limit left in a JoinStyle with another join is dropped here, so it cannot make otherwise
    // equal styles differ.
    style.miter_limit = args.join.join == LineStyleFlag::MITER ? args.join.miter_limit : swf::Fixed8::zero();
    return style;
}

}  // namespace pennon_avm2_flash
