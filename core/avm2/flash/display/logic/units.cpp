/*
 * Converts numbers and names given by scripts into the fixed-point, twips and code values that the
 * display list stores, and back again. Scalar conversions go to the rules shared with AVM1, while
 * rectangles, blend names, points, matrices and colour transforms are handled here on top of them.
 * The functions keep no state and can be called in any order. Input outside a range is clamped,
 * wrapped, zeroed or passed on as NaN, depending on the function, so one cannot simply stand in
 * for another.
 */
#include "core/avm2/flash/display/logic/units.hpp"

#include <array>
#include <cmath>

#include "core/rules/display_numbers.hpp"
#include "core/rules/units.hpp"

namespace pennon_core::avm2::flash::display {

namespace {

// A name's position is its blend-mode code, and both lookup directions use this table. Reordering
// the entries would change the meaning of codes already stored.
constexpr std::array<std::string_view, 15> kBlendModes = {
    "normal",   "layer",  "multiply", "screen", "lighten", "darken",    "difference", "add",
    "subtract", "invert", "alpha",    "erase",  "overlay", "hardlight", "shader",
};

}  // namespace

// The player's rules, shared with AVM1 (core/rules).
std::int32_t pixels_to_twips(double pixels) noexcept { return pennon_rules::pixels_to_twips(pixels); }

double twips_to_pixels(std::int32_t twips) noexcept { return pennon_rules::twips_to_pixels(twips); }

std::int32_t sound_percent(double factor) noexcept { return pennon_rules::sound_percent(factor); }

std::int16_t alpha_to_multiplier(double alpha) noexcept { return pennon_rules::alpha_to_multiplier(alpha); }

double rotation_for_script(double degrees) noexcept {
    // fmod keeps the sign, so the remainder lies between −360 and 360. Values above 180 are folded
    // down, 270 to −90, while −300 is returned as it is. NaN and infinity both come out as NaN.
    double g = std::fmod(degrees, 360.0);
    if (!(g <= 180.0)) return g - 360.0;
    return g;
}

double rotation_from_script(double degrees) noexcept { return pennon_rules::rotation_into_range(degrees); }

std::int32_t round_pixel_to_twips(double v) noexcept {
    // nearbyint follows the current rounding mode, which by default sends ties to the even number.
    double r = std::nearbyint(v);
    std::int64_t px = 0;
    // The range is checked before the cast, because converting a double that does not fit is
    // undefined. The two sides differ: too large gives 0, too small gives the lowest value.
    if (!std::isfinite(r) || r > 2147483647.0) px = 0;
    else if (r < -2147483648.0) px = -2147483648LL;
    else px = static_cast<std::int64_t>(r);
    // The product is taken unsigned so that overflow wraps instead of being undefined: 200000000
    // pixels is 4000000000, stored as −294967296.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(px) * 20u);
}

Rect rect_from_script(const PixelRect& r) noexcept {
    // The far edge is rounded from the sum, not from the width alone, so the stored width can
    // differ from the one given.
    return Rect{swf::Twips{round_pixel_to_twips(r.x)}, swf::Twips{round_pixel_to_twips(r.x + r.width)},
                swf::Twips{round_pixel_to_twips(r.y)}, swf::Twips{round_pixel_to_twips(r.y + r.height)}};
}

PixelRect rect_to_script(const Rect& r) noexcept {
    PixelRect p;
    p.x = twips_to_pixels(r.x_min.get());
    p.y = twips_to_pixels(r.y_min.get());
    p.width = twips_to_pixels(r.x_max.get()) - p.x;
    p.height = twips_to_pixels(r.y_max.get()) - p.y;
    return p;
}

std::optional<std::uint8_t> blend_mode_from_name(std::string_view name) noexcept {
    for (std::size_t i = 0; i < kBlendModes.size(); ++i)
        if (kBlendModes[i] == name) return static_cast<std::uint8_t>(i);
    return std::nullopt;
}

std::optional<std::uint8_t> blend_mode_from_name(std::u16string_view name) noexcept {
    // The longest name in the table has 10 characters, so this early exit loses no valid name.
    if (name.size() > 16) return std::nullopt;
    std::string narrow;
    for (char16_t c : name) {
        // This must come before the narrowing, which keeps just the low byte: U+0161 would
        // otherwise turn into the letter a and could match.
        if (c > 0x7f) return std::nullopt;
        narrow.push_back(static_cast<char>(c));
    }
    return blend_mode_from_name(std::string_view(narrow));
}

std::string_view blend_mode_name(std::uint8_t code) noexcept {
    return code < kBlendModes.size() ? kBlendModes[code] : kBlendModes[0];
}

Point map_point(const pennon_render::Matrix& m, double x_pixels, double y_pixels) noexcept {
    return m * Point{swf::Twips{pixels_to_twips(x_pixels)}, swf::Twips{pixels_to_twips(y_pixels)}};
}

PixelPoint stage_coordinates(double local_x, double local_y, const std::optional<pennon_render::Matrix>& target) {
    // NaN is tested before the target, so it is handed back even when there is none. The other
    // axis then stays local and unmapped.
    if (std::isnan(local_x) || std::isnan(local_y)) return {local_x, local_y};
    // Multiplying by zero keeps the sign of the coordinate, so −4 gives −0, and an infinite
    // coordinate gives NaN.
    if (!target) return {local_x * 0.0, local_y * 0.0};
    const auto& m = *target;
    float x = static_cast<float>(pixels_to_twips(local_x));
    float y = static_cast<float>(pixels_to_twips(local_y));
    // Kept in double past the product: a stage point beyond the 32-bit twips
    // range is answered as it is rather than wrapped.
    auto axis = [](float v, std::int32_t t) {
        // A product that is not finite counts as 0, which leaves just the translation.
        double r = std::isfinite(v) ? std::nearbyint(static_cast<double>(v)) : 0.0;
        return (r + static_cast<double>(t)) / swf::Twips::kTwipsPerPixel;
    };
    // With scale 2 and an offset of 2000 twips, x 10 is 200 twips, then 400 + 2000 = 2400, which
    // is 120 pixels.
    return {axis(m.a * x + m.c * y, m.tx.get()), axis(m.b * x + m.d * y, m.ty.get())};
}

pennon_render::Matrix matrix_from_script(double a, double b, double c, double d, double tx, double ty) noexcept {
    pennon_render::Matrix m;
    m.a = static_cast<float>(a);
    m.b = static_cast<float>(b);
    m.c = static_cast<float>(c);
    m.d = static_cast<float>(d);
    m.tx = swf::Twips{pixels_to_twips(tx)};
    m.ty = swf::Twips{pixels_to_twips(ty)};
    return m;
}

swf::ColorTransform color_transform_from_script(const ScriptColorTransform& s) noexcept {
    // The clamp applies to the scaled value, so multipliers from about −128 up to 127.996 can be
    // represented.
    auto mul = [](double v) { return swf::Fixed8::from_bits(pennon_rules::saturating_i16(v * 256.0)); };
    auto add = [](double v) { return pennon_rules::saturating_i16(v); };
    swf::ColorTransform ct;
    ct.r_multiply = mul(s.red_multiplier);
    ct.g_multiply = mul(s.green_multiplier);
    ct.b_multiply = mul(s.blue_multiplier);
    ct.a_multiply = mul(s.alpha_multiplier);
    ct.r_add = add(s.red_offset);
    ct.g_add = add(s.green_offset);
    ct.b_add = add(s.blue_offset);
    ct.a_add = add(s.alpha_offset);
    return ct;
}

}  // namespace pennon_core::avm2::flash::display
