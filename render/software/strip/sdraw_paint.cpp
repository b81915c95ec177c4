// The paints of the strip handler: solid colours, gradients (their ramps kept
// across frames) and bitmaps, and the figures the planner reads off them.
#include <algorithm>
#include <cmath>

#include "memory/refusal_window.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"
#include "render/software/bitmaps/tint.hpp"
#include "render/software/filters/blur_simd.hpp"
#include "render/software/path/shape_data.hpp"
#include "render/software/strip/ramps.hpp"
#include "render/software/strip/sdraw.hpp"
#include "render/software/strip/strip_cache.hpp"
#include "swf/value_types.hpp"

namespace pennon_render_software::strata {

namespace sc = strata_common;
namespace pr = pennon_render;

namespace {

// Multipliers are 8.8 fixed point, with 256 as one. For v = 200, mult = 128, add = 10: 25600 >> 8
// = 100, plus 10 gives 110. Results below 0 or above 255 are clamped, not wrapped.
std::uint8_t channel(std::uint8_t v, std::int16_t mult, std::int16_t add) {
    const std::int32_t prod = (std::int32_t{v} * mult) >> 8;
    const std::int32_t sum = std::clamp<std::int32_t>(prod + add, -32768, 32767);
    return static_cast<std::uint8_t>(std::clamp(sum, 0, 255));
}

bool refusing() { return pennon_memory::refusal::stage() != pennon_memory::refusal::Stage::Off; }

// The key holds the eight transform terms and the SIMD level, so a ramp is reused only for the
// same colours and the same level.
RampKey key_of(const swf::ColorTransform& ct, sc::simd::Level level) {
    return RampKey{{ct.r_multiply.get(), ct.g_multiply.get(), ct.b_multiply.get(), ct.a_multiply.get(), ct.r_add,
                    ct.g_add, ct.b_add, ct.a_add},
                   static_cast<std::uint8_t>(level)};
}

sc::Extend extend_of(raster::Spread s) {
    switch (s) {
        case raster::Spread::Pad: return sc::Extend::Pad;
        case raster::Spread::Reflect: return sc::Extend::Reflect;
        case raster::Spread::Repeat: return sc::Extend::Repeat;
    }
    // Reached only by a value outside the enumerators, which is treated as Pad.
    return sc::Extend::Pad;
}

// Gradients live in a square from -16384 to 16384 that the paint transform maps onto the shape. A
// focal value of 0.5 puts the focal point at x = 8192. The test is for presence, so a focal value
// of 0 still gives a radial gradient.
strata_cpu::GradientGeometry geometry_of(const GradientData& data) {
    if (data.focal)
        return strata_cpu::RadialGeometry{{static_cast<double>(*data.focal) * 16384.0, 0}, 0, {0, 0}, 16384.0};
    return strata_cpu::LinearGeometry{{-16384.0, 0}, {16384.0, 0}};
}

// Within 2^-12, compared as a 32-bit float.
bool near(double v) { return std::fabs(static_cast<float>(v)) <= 0.000244140625f; }

}  // namespace

swf::Color transform_color(const swf::ColorTransform& ct, swf::Color c) {
    return {channel(c.r, ct.r_multiply.get(), ct.r_add), channel(c.g, ct.g_multiply.get(), ct.g_add),
            channel(c.b, ct.b_multiply.get(), ct.b_add), channel(c.a, ct.a_multiply.get(), ct.a_add)};
}

// Scales 0..255 to 0..1 and leaves alpha out of the colour channels; the result is not
// premultiplied.
std::array<float, 4> solid(swf::Color c) {
    constexpr float k = 1.0f / 255.0f;
    return {c.r * k, c.g * k, c.b * k, c.a * k};
}

// Tells whether a bitmap can take the transform as a plain multiplication. Any add rules that out.
bool simple_color_transform(const swf::ColorTransform& ct) {
    if (ct.r_add != 0 || ct.g_add != 0 || ct.b_add != 0 || ct.a_add != 0) return false;
    const auto in01 = [](swf::Fixed8 m) { return m.get() >= 0 && m.get() <= 256; };
    const bool rgb_one = ct.r_multiply.get() == 256 && ct.g_multiply.get() == 256 && ct.b_multiply.get() == 256;
    // With the colour multipliers at one, alpha may lie outside 0..256, because set_bitmap_paint
    // clamps it in that case: 300 / 256 becomes 1. Otherwise the four factors are used unclamped
    // and must be in range.
    return rgb_one || (in01(ct.r_multiply) && in01(ct.g_multiply) && in01(ct.b_multiply) && in01(ct.a_multiply));
}

// The coefficients are stored column by column, so ky comes before kx.
Affine affine_of(const raster::Affine& a) { return Affine{{a.sx, a.ky, a.kx, a.sy, a.tx, a.ty}}; }

// The transform is applied to the stops, so colours in between are blended from transformed ones.
// The actual line or circle is the paint's own geometry; the one inside g.gradient is just a
// default.
std::optional<strata_cpu::GradientPaint> gradient(const GradientData& data, const swf::ColorTransform& ct) {
    if (data.stops.empty()) return std::nullopt;
    strata_cpu::GradientPaint g{geometry_of(data), {}};
    g.gradient.geometry = sc::LinearGeometry{};
    g.gradient.extend = extend_of(data.spread);
    g.gradient.alpha_space = sc::AlphaSpace::Unpremultiplied;
    g.gradient.stops.reserve(data.stops.size());
    for (const GradientStop& s : data.stops)
        g.gradient.stops.push_back({s.position, solid(transform_color(ct, s.color))});
    return g;
}

// Sets the context's paint and returns the transform from paint space to shape space, or nullopt
// if there is nothing to paint with: a bitmap without a pixmap or, when no kept ramp matches, a
// gradient without stops.
std::optional<Affine> SDraw::set_paint(const PaintSource& source, const swf::ColorTransform& ct,
                                       const std::optional<Affine>& device_map) {
    if (const swf::Color* c = source.color()) {
        ctx.paint = solid(transform_color(ct, *c));
        // A ramp left from an earlier gradient must not stay beside a solid paint.
        ctx.kept_ramp.reset();
        return Affine::identity();
    }
    if (const PaintSource::Bitmap* b = source.bitmap()) {
        const Affine bt = affine_of(b->transform);
        if (!set_bitmap_paint(b->handle, bt, b->smooth, b->repeat, ct, device_map)) return std::nullopt;
        return bt;
    }
    // Colour and bitmap are ruled out above, so the source has to be a gradient here; the pointer
    // is not tested.
    const GradientData& data = *source.gradient();
    KeptRamps* kept = data.ramps.get();
    const RampKey key = key_of(ct, refs.settings.level);
    std::shared_ptr<const sc::GradientRamp> ramp;
    if (kept) {
        // Stamped with the current frame before the lookup, so a miss counts as use too.
        kept->drawn.store(FRAMES.load(std::memory_order_relaxed), std::memory_order_relaxed);
        ramp = kept->find(key);
    }
    if (!ramp) {
        auto g = gradient(data, ct);
        if (!g) return std::nullopt;
        // A result from validate_stops means the stops do not meet what of_valid expects. The
        // gradient is then passed on with its stops and no ramp is made or kept.
        if (sc::validate_stops(g->gradient)) {
            ctx.paint = std::move(*g);
            ctx.kept_ramp.reset();
            return affine_of(data.transform);
        }
        ramp = std::make_shared<const sc::GradientRamp>(sc::GradientRamp::of_valid(g->gradient));
        if (kept && !refusing()) {
            install_ramp_sweep();
            // Refusal is tested again after storing, as it may have begun since the first test;
            // the ramps are then released at once. The local pointer keeps this one alive for the
            // current draw.
            if (kept->keep(data.ramps, key, ramp) && refusing()) kept->release();
        }
    }
    // This paint carries no stops. Its colours come from kept_ramp, so the two must be set
    // together.
    strata_cpu::GradientPaint p{geometry_of(data), {}};
    p.gradient.geometry = sc::LinearGeometry{};
    p.gradient.extend = extend_of(data.spread);
    p.gradient.alpha_space = sc::AlphaSpace::Unpremultiplied;
    ctx.paint = std::move(p);
    ctx.kept_ramp = std::move(ramp);
    return affine_of(data.transform);
}

// Applies the colour transform in one of three ways: as a multiply tint, as a tint worked out per
// texel while drawing, or by way of a tinted copy of the bitmap. On failure it returns false
// before the context is touched.
bool SDraw::set_bitmap_paint(const pr::BitmapHandle& handle, const Affine& bt, bool smooth, bool repeat,
                             const swf::ColorTransform& ct, const std::optional<Affine>& device_map) {
    SoftBitmap& bitmap = soft_bitmap(handle);
    std::optional<sc::Tint> tint;
    SharedPixmap pixmap;
    if (simple_color_transform(ct)) {
        std::array<float, 4> f;
        if (ct.r_multiply.get() == 256 && ct.g_multiply.get() == 256 && ct.b_multiply.get() == 256)
            f = {1, 1, 1, std::clamp(ct.a_multiply.get() / 256.0f, 0.0f, 1.0f)};
        else
            f = {ct.r_multiply.get() / 256.0f, ct.g_multiply.get() / 256.0f, ct.b_multiply.get() / 256.0f,
                 ct.a_multiply.get() / 256.0f};
        // Factors that are all one leave the tint empty, so an unchanged bitmap is drawn without
        // one.
        if (f != std::array<float, 4>{1, 1, 1, 1}) tint = sc::Tint{f, sc::TintMode::Multiply, std::nullopt};
        pixmap = bitmap.pixmap();
    } else {
        // Multipliers are divided by 256 and adds by 255: a multiplier of 256 and an add of 255
        // both become 1.0.
        const std::array<float, 4> mult{ct.r_multiply.get() / 256.0f, ct.g_multiply.get() / 256.0f,
                                        ct.b_multiply.get() / 256.0f, ct.a_multiply.get() / 256.0f};
        const std::array<float, 4> add{ct.r_add / 255.0f, ct.g_add / 255.0f, ct.b_add / 255.0f, ct.a_add / 255.0f};
        bool texel = false;
        if (device_map) {
            // Per-texel tinting is considered only if bitmap pixels fall on device pixels one to
            // one: unit scale, no skew and a whole-pixel offset. Without a device map this cannot
            // be known and the copy is used.
            const Affine n = *device_map * bt;
            const bool aligned = near(n.c[0] - 1) && near(n.c[1]) && near(n.c[2]) && near(n.c[3] - 1) &&
                                 near(n.c[4] - std::floor(n.c[4])) && near(n.c[5] - std::floor(n.c[5]));
            if (aligned) {
                // Four bytes per pixel. A 255 by 257 bitmap has 262140 bytes and passes on size
                // alone; 256 by 256 has 262144 and needs one of the other two conditions.
                const std::uint64_t bytes = std::uint64_t{bitmap.width()} * bitmap.height() * 4;
                texel = bytes < 262'141 || blur_simd::level() != blur_simd::Level::None || raster::tint_tables_off();
            }
        }
        if (texel) {
            pixmap = bitmap.pixmap();
            tint =
                sc::Tint{{1, 1, 1, 1}, sc::TintMode::Multiply, sc::TexelTint{mult, add, &raster::Surface::tint_into}};
        } else {
            // The copy already contains the transformed colours, so the tint stays empty; setting
            // it as well would apply the transform twice.
            pixmap = tints::tinted_copy(bitmap, mult, add);
        }
    }
    if (!pixmap) return false;
    strata_cpu::ImagePaint img;
    img.source = std::move(pixmap);
    img.x_extend = img.y_extend = repeat ? sc::Extend::Repeat : sc::Extend::Pad;
    // Smoothing needs both the bitmap's flag and a nonzero quality setting.
    img.quality = smooth && quality != 0 ? sc::ImageQuality::Medium : sc::ImageQuality::Low;
    img.opacity = 1.0f;
    ctx.paint = std::move(img);
    // Assigned even when empty, which clears the tint of a bitmap painted before.
    ctx.tint = tint;
    ctx.kept_ramp.reset();
    return true;
}

// Handles gradients and bitmaps whose own matrix has a zero linear part. It returns the inverse of
// m, so that drawing through m cancels out and the paint is laid out in device pixels. Solid
// colours and other matrices give nullopt.
std::optional<Affine> device_paint(const PaintSource& source, const pr::Matrix& m) {
    const raster::Affine* t = nullptr;
    if (const GradientData* g = source.gradient()) t = &g->transform;
    else if (const PaintSource::Bitmap* b = source.bitmap()) t = &b->transform;
    if (!t || t->sx != 0 || t->kx != 0 || t->ky != 0 || t->sy != 0) return std::nullopt;
    const double a = m.a, b = m.b, c = m.c, d = m.d, tx = m.tx.to_pixels(), ty = m.ty.to_pixels();
    const double det = a * d - c * b;
    const bool finite = std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
    // A singular or non-finite matrix has no usable inverse, so the identity stands in and the
    // division below is not reached.
    if (det == 0 || !finite) return Affine::identity();
    // For a = 2, d = 4, b = c = 0, tx = 10, ty = 8: det = 8 and the result is {0.5, 0, 0, 0.25,
    // -5, -2}, which takes device point (10, 8) back to (0, 0).
    return Affine{{d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det}};
}

// All four corners are transformed, since under rotation or skew any of them can become an
// extreme. A reach of 3 widens the box by 5 pixels on each side.
std::array<double, 4> SDraw::reach_box(const Affine& t, std::array<float, 4> b, double reach) {
    const sc::curve::Point p[4] = {t.apply({b[0], b[1]}), t.apply({b[2], b[1]}), t.apply({b[0], b[3]}),
                                   t.apply({b[2], b[3]})};
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const auto& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    const double slack = 2 + reach;
    return {x0 - slack, y0 - slack, x1 + slack, y1 + slack};
}

bool SDraw::visible(const Affine& t, std::array<float, 4> b, double reach) const {
    const auto [x0, y0, x1, y1] = reach_box(t, b, reach);
    double lx = 0, ly = 0, ux = size[0], uy = size[1];
    // The last entry is enough, as activate_mask has already cut it to those below. It is limited
    // to the target here because an outline may extend past the edges.
    if (!clip_rects.empty()) {
        const auto& c = clip_rects.back();
        lx = std::max(c[0], 0.0);
        ly = std::max(c[1], 0.0);
        ux = std::min(c[2], ux);
        uy = std::min(c[3], uy);
    }
    return x1 >= lx && x0 <= ux && y1 >= ly && y0 <= uy;
}

// Area of the transformed rectangle's bounding box inside the target. For a rotated shape this is
// more than it really covers. Fractions are dropped: 10.5 by 3.5 gives 36.
std::uint64_t pixels(std::uint32_t width, std::uint32_t height, const Affine& t, std::array<float, 4> r) {
    const sc::curve::Point p[4] = {t.apply({r[0], r[1]}), t.apply({r[2], r[1]}), t.apply({r[0], r[3]}),
                                   t.apply({r[2], r[3]})};
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const auto& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    x0 = std::clamp(x0, 0.0, double(width));
    x1 = std::clamp(x1, 0.0, double(width));
    y0 = std::clamp(y0, 0.0, double(height));
    y1 = std::clamp(y1, 0.0, double(height));
    // A box beside the target collapses when clamped: 120 to 150 on a width of 100 becomes 100 to
    // 100 and counts 0. The negated tests also stop NaN before the cast to an integer.
    if (!(x1 > x0) || !(y1 > y0)) return 0;
    return static_cast<std::uint64_t>((x1 - x0) * (y1 - y0));
}

// Describes a shape whose fills share one flat colour, which holds when the colour multipliers are
// zero and just the adds remain. Bits 16 to 63 hold that colour and bit 0 says that an opaque fill
// has been seen. Shapes with colours of their own or a bitmap give 0.
std::uint64_t shape_run(std::uint64_t previous, const ShapeData& shape, const swf::ColorTransform& ct) {
    if (ct.r_multiply.get() != 0 || ct.g_multiply.get() != 0 || ct.b_multiply.get() != 0) return 0;
    for (const Item& item : shape.items)
        if (item.source().bitmap()) return 0;
    // The cast to 16 bits keeps a negative add from spreading into its neighbours: -1 becomes
    // 0xFFFF in its own field.
    const std::uint64_t key = std::uint64_t{static_cast<std::uint16_t>(ct.r_add)} << 16 |
                              std::uint64_t{static_cast<std::uint16_t>(ct.g_add)} << 32 |
                              std::uint64_t{static_cast<std::uint16_t>(ct.b_add)} << 48;
    // If the previous shape had the same colour and bit 0 set, the bit carries over and the items
    // need not be searched.
    if ((previous & 1) && (previous >> 16) == (key >> 16)) return key | 1;
    // Only solid colours can set the bit, judged by alpha after the transform; gradients are
    // passed over. One fill at 255 is enough.
    for (const Item& item : shape.items)
        if (const swf::Color* c = item.source().color())
            if (transform_color(ct, *c).a == 255) return key | 1;
    return key;
}

}  // namespace pennon_render_software::strata
