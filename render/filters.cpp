/*
 * Turns parsed SWF filters into the renderer's variant and answers what drawing needs to know
 * about them: the area they cover, their parameters at another scale, whether two shader filters
 * are equal and whether a filter can be skipped. Most of this is a std::visit that picks a rule by
 * filter type. Blur sizes, distances and angles are 16.16 fixed point, where 65536 is 1.0, while
 * areas are in twips. Sums are made in 64 bits and then cut to 32, so extreme values wrap instead
 * of overflowing.
 */
#include "render/filters.hpp"
#include "swf/value_types.hpp"

#include <cmath>

namespace pennon_render {

namespace sw = swf::types;

namespace {

// Keeps the low 32 bits: 2147483648 becomes -2147483648.
std::int32_t wrap(std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

// Truncates toward zero, saturating; NaN gives 0.
std::int32_t sat_i32(double v) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it as for
    // values out of range.
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

// How far a blur reaches on one side, in twips. The pass count picks a factor, with 0 counted as 1
// and anything above 15 as 15. A blur of 4.0 with 5 passes gives 3.5 * 4 * 20 = 280; a negative
// blur gives 0.
std::int32_t blur_extension(swf::Fixed16 blur, unsigned passes) {
    static constexpr double F[15] = {1.0, 2.1, 2.7, 3.1, 3.5, 3.8, 4.0, 4.2, 4.4, 4.6, 5.0, 6.0, 6.0, 7.0, 7.0};
    unsigned p = passes == 0 ? 1 : passes > 15 ? 15 : passes;
    return sat_i32(std::max(F[p - 1] * blur.get() / 65536.0, 0.0) * swf::Twips::kTwipsPerPixel);
}

struct Offsets {
    std::int32_t dx, dy;
};
// Splits a distance in pixels along an angle in radians into signed twips. Angle 0 and distance
// 4.0 give dx 80 and dy 0.
Offsets offsets(swf::Fixed16 angle, swf::Fixed16 distance) {
    double a = angle.get() / 65536.0, d = distance.get() / 65536.0;
    return {sat_i32(std::cos(a) * d * swf::Twips::kTwipsPerPixel),
            sat_i32(std::sin(a) * d * swf::Twips::kTwipsPerPixel)};
}

using Rect = swf::Rectangle<swf::Twips>;

// Positive amounts move each edge outward. The initialisers run x_min, x_max, y_min, y_max, so
// both x edges come before the y edges.
Rect grow(Rect r, std::int64_t left, std::int64_t right, std::int64_t up, std::int64_t down) {
    return {swf::Twips{wrap(std::int64_t{r.x_min.get()} - left)}, swf::Twips{wrap(std::int64_t{r.x_max.get()} + right)},
            swf::Twips{wrap(std::int64_t{r.y_min.get()} - up)}, swf::Twips{wrap(std::int64_t{r.y_max.get()} + down)}};
}

std::int32_t fixed_factor(float f) { return sat_i32(static_cast<double>(f) * 65536.0); }

// Scales only the part of the blur above 1.0, because a blur of 1.0 has no effect and must keep
// none at any scale. At factor 0.5, 5.0 becomes 1 + 0.5 * 4 = 3.0.
swf::Fixed16 scale_blur(swf::Fixed16 blur, std::int32_t f) {
    std::int64_t v = (std::int64_t{f} * (std::int64_t{blur.get()} - 65536)) >> 16;
    return swf::Fixed16::from_bits(wrap(v + 65536));
}
swf::Fixed16 scale_distance(swf::Fixed16 d, std::int32_t fy) {
    return swf::Fixed16::from_bits(wrap((std::int64_t{fy} * d.get()) >> 16));
}

}  // namespace

// Both gradient filters carry the same GradientFilter record, so each gets its own wrapper type;
// otherwise the variant could not tell glow from bevel. The pointers are dereferenced unchecked
// and must not be null.
Filter Filter::from_swf(const sw::Filter& f) {
    return std::visit(
        [](const auto& v) -> Filter {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, sw::GradientGlowFilter>) {
                return Filter{GradientGlow{*v.filter}};
            } else if constexpr (std::is_same_v<T, sw::GradientBevelFilter>) {
                return Filter{GradientBevel{*v.filter}};
            } else {
                return Filter{*v};
            }
        },
        f.value);
}

Rect Filter::calculate_dest_rect(Rect src) const {
    if (src.x_min.get() == 0x7FFFFFF) return src;
    return std::visit(
        [&](const auto& v) -> Rect {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, sw::BlurFilter>) {
                std::int64_t ex = blur_extension(v.blur_x, v.flags.num_passes());
                std::int64_t ey = blur_extension(v.blur_y, v.flags.num_passes());
                return grow(src, ex, ex, ey, ey);
            } else if constexpr (std::is_same_v<T, sw::GlowFilter>) {
                std::int64_t ex = blur_extension(v.blur_x, v.flags.num_passes());
                std::int64_t ey = blur_extension(v.blur_y, v.flags.num_passes());
                return grow(src, ex, ex, ey, ey);
            } else if constexpr (std::is_same_v<T, sw::DropShadowFilter> || std::is_same_v<T, GradientGlow>) {
                // Returns a reference to the record that holds the fields, inside the wrapper or
                // the filter itself, so one body serves both types without a copy.
                const auto& r = [&]() -> const auto& {
                    if constexpr (std::is_same_v<T, GradientGlow>) return v.f;
                    else return v;
                }
                ();
                std::int64_t ex = blur_extension(r.blur_x, r.flags.num_passes());
                std::int64_t ey = blur_extension(r.blur_y, r.flags.num_passes());
                Offsets o = offsets(r.angle, r.distance);
                Rect g = grow(src, ex, ex, ey, ey);
                // The offset widens only the side it points to, so the result covers both the
                // source and its shifted copy. With a blur reach of 80 and dx of -60, the left
                // edge moves by 140 and the right by 80.
                return grow(g, o.dx < 0 ? -std::int64_t{o.dx} : 0, o.dx < 0 ? 0 : o.dx,
                            o.dy < 0 ? -std::int64_t{o.dy} : 0, o.dy < 0 ? 0 : o.dy);
            } else if constexpr (std::is_same_v<T, sw::BevelFilter> || std::is_same_v<T, GradientBevel>) {
                const auto& r = [&]() -> const auto& {
                    if constexpr (std::is_same_v<T, GradientBevel>) return v.f;
                    else return v;
                }
                ();
                std::int64_t ex = blur_extension(r.blur_x, r.flags.num_passes());
                std::int64_t ey = blur_extension(r.blur_y, r.flags.num_passes());
                Offsets o = offsets(r.angle, r.distance);
                // Unlike a shadow, a bevel has a light and a dark side opposite each other, so the
                // offset's size counts on both sides whatever its sign. Reach 80 and dx 60 move
                // both x edges by 140.
                std::int64_t ax = std::llabs(o.dx), ay = std::llabs(o.dy);
                return grow(src, ex + ax, ex + ax, ey + ay, ey + ay);
            } else {
                // Colour matrix, convolution, displacement map and shader filters end up here.
                return src;
            }
        },
        value);
}

// Changes the filter in place, so a second call scales the already scaled values; start from an
// unscaled copy for each new scale. Angles, pass counts and filters without a branch below stay as
// they are.
void Filter::scale(float x, float y) {
    std::int32_t fx = fixed_factor(x), fy = fixed_factor(y);
    std::visit(
        [&](auto& v) {
            using T = std::decay_t<decltype(v)>;
            auto blurs = [&](auto& r) {
                r.blur_x = scale_blur(r.blur_x, fx);
                r.blur_y = scale_blur(r.blur_y, fy);
            };
            if constexpr (std::is_same_v<T, sw::BlurFilter> || std::is_same_v<T, sw::GlowFilter>) {
                blurs(v);
            } else if constexpr (std::is_same_v<T, sw::DropShadowFilter> || std::is_same_v<T, sw::BevelFilter>) {
                blurs(v);
                // One distance serves both axes, and it follows the vertical factor.
                v.distance = scale_distance(v.distance, fy);
            } else if constexpr (std::is_same_v<T, GradientBevel> || std::is_same_v<T, GradientGlow>) {
                blurs(v.f);
                v.f.distance = scale_distance(v.f.distance, fy);
            } else if constexpr (std::is_same_v<T, DisplacementMapFilter>) {
                // These are plain floats, so they take the factors directly, without the
                // fixed-point rounding.
                v.scale_x *= x;
                v.scale_y *= y;
            }
        },
        value);
}

bool operator==(const ShaderFilter& a, const ShaderFilter& b) {
    if (a.bottom_extension != b.bottom_extension || a.left_extension != b.left_extension ||
        a.right_extension != b.right_extension || a.top_extension != b.top_extension || a.shader != b.shader ||
        a.shader_args.size() != b.shader_args.size())
        return false;
    // The same pointer, or null on both sides, is enough. A null on one side only means unequal
    // and is ruled out before equals is called.
    if (a.shader_object != b.shader_object &&
        (!a.shader_object || !b.shader_object || !a.shader_object->equals(*b.shader_object)))
        return false;
    // The sizes were found equal above, so the index is valid in both lists.
    for (std::size_t i = 0; i < a.shader_args.size(); ++i)
        if (!same_argument(a.shader_args[i], b.shader_args[i])) return false;
    return true;
}

// A blur works as soon as one axis exceeds 1.0 and it has a pass. calculate_dest_rect still counts
// 0 passes as one, so a filter that does nothing can report a larger area.
bool Filter::impotent() const {
    if (const auto* b = std::get_if<sw::BlurFilter>(&value))
        return b->flags.num_passes() == 0 || (b->blur_x.get() <= 65536 && b->blur_y.get() <= 65536);
    if (const auto* m = std::get_if<sw::ColorMatrixFilter>(&value)) {
        // Exact comparison with the identity: ones at indices 0, 6, 12 and 18 and zeros elsewhere,
        // including the fifth column, which row never reaches.
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 5; ++col)
                if (m->matrix[row * 5 + col] != (row == col ? 1.0f : 0.0f)) return false;
        return true;
    }
    // Other filters are not examined, so false does not promise a visible change.
    return false;
}

}  // namespace pennon_render
