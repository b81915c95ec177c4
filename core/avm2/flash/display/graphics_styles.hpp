#pragma once
// What the Graphics members make of their arguments before they touch a
// drawing: pixels to twips, colours, gradient records and matrices, fixed
// 8.8 values, and the fill and line styles. Plain values in and out, so the
// natives can convert everything (and run every script coercion) first and
// apply the result to the drawing last.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "base/try.hpp"
#include "render/matrix.hpp"
#include "swf/types/shape.hpp"
#include "wstr/common.hpp"

namespace pennon_avm2_flash {

// Pixels to twips: × 20, nearest with ties to even, clamped to the signed
// 32-bit range, NaN as 0. Inline: a circle takes 26 of them.
[[gnu::always_inline]] inline std::int32_t pixels_to_twips(double pixels) {
    double t = pixels * 20.0;
    if (t != t) return 0;
    // Below 2^51 adding and taking away 1.5 x 2^52 rounds as nearbyint does
    // (ties to even), without a call into the maths library; above, the value
    // saturates either way.
    constexpr double kRound = 6755399441055744.0;
    if (t < 2251799813685248.0 && t > -2251799813685248.0) t = (t + kRound) - kRound;
    if (t >= 2147483647.0) return 2147483647;
    if (t <= -2147483648.0) return -2147483647 - 1;
    return static_cast<std::int32_t>(t);
}

// An alpha (1.0 opaque) as a byte: × 255, clamped, cut toward zero, NaN as 0.
std::uint8_t alpha_byte(double alpha);
// Red in bits 16-23, green 8-15, blue 0-7; the top byte is ignored.
swf::Color color_from_rgb(std::uint32_t rgb, std::uint8_t alpha);

// A solid fill of a script colour and alpha.
swf::types::FillStyle solid_fill(std::uint32_t rgb, double alpha);

// × 256, clamped to the signed 16-bit range, cut toward zero, NaN as 0.
swf::Fixed8 fixed8_from(double value);

// A script Matrix's numbers as the render core reads them: a, b, c, d as
// 32-bit floats, tx and ty cut toward zero to twips (saturating, NaN as 0).
pennon_render::Matrix matrix_from_numbers(double a, double b, double c, double d, double tx, double ty);
// The gradient box: none is the identity.
swf::types::Matrix gradient_matrix(const std::optional<pennon_render::Matrix>& matrix);
// A bitmap fill's matrix: one bitmap pixel on 20 twips, so none is a scale
// of 20; a, b, c, d of a given matrix are scaled by 20, saturating.
swf::types::Matrix bitmap_matrix(const std::optional<pennon_render::Matrix>& matrix);

enum class GradientKind : std::uint8_t { Linear, Radial };
// Exactly "linear" or "radial"; anything else is none.
std::optional<GradientKind> gradient_kind_from_name(pennon_wstr::WStr name);
// "reflect" and "repeat"; anything else pads.
swf::types::GradientSpread spread_from_name(pennon_wstr::WStr name);
// "linearRGB"; anything else is RGB.
swf::types::GradientInterpolation interpolation_from_name(pennon_wstr::WStr name);

// The ratio of record `i` of `n` when the script gives no ratios: spread
// evenly from 0 to 255; a single record sits at 0.
std::uint8_t default_ratio(std::size_t i, std::size_t n);
// A given ratio (already ToUint32), limited to 255.
std::uint8_t ratio_from(std::uint32_t ratio);
// A record's alpha from a script Number: through a 32-bit float, × 255 in
// float arithmetic, clamped, cut toward zero, NaN as 0.
std::uint8_t record_alpha(double alpha);

// The most records a gradient takes; longer arrays give their first ones.
inline constexpr std::size_t kMaxGradientRecords = 256;
// How many records the three arrays give: the shortest of those present,
// at most kMaxGradientRecords.
std::size_t gradient_record_count(std::size_t colors, std::optional<std::size_t> alphas,
                                  std::optional<std::size_t> ratios);

// The records of a gradient, element by element in array order: colour,
// then alpha, then ratio of each index. Each reader coerces one element and
// may fail (a script's valueOf can throw); the first failure is the result.
// `alpha_at` and `ratio_at` are called only when `has_alphas` and
// `has_ratios`; missing alphas are opaque and missing ratios spread evenly.
template <class E, class ColorAt, class AlphaAt, class RatioAt>
std::expected<std::vector<swf::types::GradientRecord>, E> build_gradient_records(std::size_t n, bool has_alphas,
                                                                                 bool has_ratios, ColorAt color_at,
                                                                                 AlphaAt alpha_at, RatioAt ratio_at) {
    std::vector<swf::types::GradientRecord> records;
    records.reserve(std::min(n, kMaxGradientRecords));
    for (std::size_t i = 0; i < n; ++i) {
        std::expected<std::uint32_t, E> rgb = color_at(i);
        PENNON_TRY_VOID(rgb);
        std::uint8_t alpha = 255;
        if (has_alphas) {
            std::expected<double, E> a = alpha_at(i);
            PENNON_TRY_VOID(a);
            alpha = record_alpha(*a);
        }
        std::uint8_t ratio = default_ratio(i, n);
        if (has_ratios) {
            std::expected<std::uint32_t, E> r = ratio_at(i);
            PENNON_TRY_VOID(r);
            ratio = ratio_from(*r);
        }
        records.push_back({ratio, color_from_rgb(*rgb, alpha)});
    }
    return records;
}

struct GradientArgs {
    GradientKind kind = GradientKind::Linear;
    std::vector<swf::types::GradientRecord> records;
    std::optional<pennon_render::Matrix> matrix;
    swf::types::GradientSpread spread = swf::types::GradientSpread::Pad;
    swf::types::GradientInterpolation interpolation = swf::types::GradientInterpolation::Rgb;
    double focal_point_ratio = 0.0;
};
// A linear gradient; a radial one, or a focal one unless the focal ratio is
// exactly 0 (NaN is focal at 0).
swf::types::FillStyle gradient_fill(GradientArgs args);

struct BitmapFillArgs {
    std::uint16_t id = 0;
    std::optional<pennon_render::Matrix> matrix;
    bool repeat = true;
    bool smooth = false;
};
swf::types::FillStyle bitmap_fill(const BitmapFillArgs& args);

struct JoinStyle {
    // One of LineStyleFlag::ROUND, BEVEL, MITER.
    std::uint16_t join = swf::types::LineStyleFlag::ROUND;
    // Kept only with the miter join.
    swf::Fixed8 miter_limit;
};
// "miter" and "bevel"; anything else, or none, is round.
JoinStyle joints_to_join_style(std::optional<pennon_wstr::WStr> joints, double miter_limit);

struct AllowScale {
    bool horizontal = true;
    bool vertical = true;
};
// "none", "horizontal", "vertical"; anything else allows both.
AllowScale scale_mode_to_allow_scale_bits(pennon_wstr::WStr scale_mode);

enum class CapStyle : std::uint16_t { Round = 0, None = 1, Square = 2 };
// "none" and "square"; anything else, or none, is round.
CapStyle caps_from_name(std::optional<pennon_wstr::WStr> caps);

struct LineStyleArgs {
    double thickness = 0.0;
    std::uint32_t color = 0;
    double alpha = 1.0;
    bool pixel_hinting = false;
    AllowScale scale;
    CapStyle caps = CapStyle::Round;
    JoinStyle join;
};
// The line width in twips: clamped to 0-255 pixels, whole pixels with ties
// to even. The caller has already turned a NaN thickness into no line.
swf::Twips line_width(double thickness);
swf::types::LineStyle line_style(const LineStyleArgs& args);

}  // namespace pennon_avm2_flash
