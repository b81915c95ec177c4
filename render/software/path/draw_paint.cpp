// Paints of the path rasteriser: paint sources under colour transforms.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "render/software/bitmaps/soft_bitmap.hpp"
#include "render/software/path/draw.hpp"
#include "render/software/strip/sdraw.hpp"

namespace pennon_render_software::raster {

namespace pr = pennon_render;

// Multipliers are fixed point with 256 as one, so this holds when at most the alpha multiplier
// differs from the identity. The alpha add must be zero too, since a single opacity factor can't
// express an offset.
bool alpha_only(const swf::ColorTransform& ct) {
    return ct.r_multiply.get() == 256 && ct.g_multiply.get() == 256 && ct.b_multiply.get() == 256 && ct.r_add == 0 &&
           ct.g_add == 0 && ct.b_add == 0 && ct.a_add == 0;
}

// The returned pattern borrows either `pixels` or `copy`, so the caller has to keep both alive for
// as long as the pattern is in use.
Brush::Pattern pattern_of(const Surface& pixels, const swf::ColorTransform& ct, std::optional<Surface>& copy) {
    Brush::Pattern p;
    if (alpha_only(ct)) {
        p.pixels = &pixels;
        // An alpha multiplier of 128 gives opacity 0.5 without touching a pixel; values above 256
        // end at 1 and negative ones at 0.
        p.opacity = std::clamp(static_cast<float>(ct.a_multiply.get()) / 256.0f, 0.0f, 1.0f);
        return p;
    }
    // Multipliers are fractions of 256 while adds count 8-bit colour steps, hence the two
    // divisors.
    const std::array<float, 4> mult{ct.r_multiply.get() / 256.0f, ct.g_multiply.get() / 256.0f,
                                    ct.b_multiply.get() / 256.0f, ct.a_multiply.get() / 256.0f};
    const std::array<float, 4> add{ct.r_add / 255.0f, ct.g_add / 255.0f, ct.b_add / 255.0f, ct.a_add / 255.0f};
    copy = color_transformed(pixels, mult, add);
    p.pixels = copy ? &*copy : nullptr;  // no copy: the paint is refused
    // The alpha multiplier is already in the copied pixels; setting it here as well would fade
    // them twice.
    p.opacity = 1;
    return p;
}

// The brush given to `action` points into locals of this function, so it must not be kept after
// the call. `action` runs at most once, and not at all for a gradient without stops.
void with_source(const PaintSource& source, const swf::ColorTransform& ct, bool anti_alias,
                 const std::function<void(const Brush&)>& action) {
    if (const swf::Color* c = source.color()) {
        action(Brush{Brush::Solid{strata::transform_color(ct, *c)}});
        return;
    }
    if (const GradientData* g = source.gradient()) {
        if (g->stops.empty()) return;
        std::vector<GradientStop> stops = g->stops;
        for (GradientStop& s : stops) s.color = strata::transform_color(ct, s.color);
        if (g->focal) {
            Brush::Radial r;
            r.spread = g->spread;
            r.radius = 16384.0f;
            // A focal value of 0.5 puts the start at x = 8192, half way from the centre to the
            // circle's edge.
            r.start = {16384.0f * *g->focal, 0.0f};
            r.end = {0.0f, 0.0f};
            r.transform = g->transform;
            r.stops = stops;
            action(Brush{r});
        } else {
            Brush::Linear l;
            l.spread = g->spread;
            l.start = {-16384.0f, 0.0f};
            l.end = {16384.0f, 0.0f};
            l.transform = g->transform;
            l.stops = stops;
            action(Brush{l});
        }
        return;
    }
    const PaintSource::Bitmap& b = *source.bitmap();
    SoftBitmap& bitmap = soft_bitmap(b.handle);  // stops on another renderer's handle
    // Held to the end of the function, because the pattern may point straight at the guarded
    // surface while `action` draws.
    const SurfaceGuard guard = bitmap.surface();
    std::optional<Surface> copy;
    Brush::Pattern p = pattern_of(*guard, ct, copy);
    p.spread = b.repeat ? Spread::Repeat : Spread::Pad;
    p.quality = b.smooth && anti_alias ? Quality::Bilinear : Quality::Nearest;
    p.transform = b.transform;
    action(Brush{p});
}

std::string debug_text(const PaintSource& source) {
    if (const swf::Color* c = source.color()) return fmt::format("Color({}, {}, {}, {})", c->r, c->g, c->b, c->a);
    if (const GradientData* g = source.gradient()) {
        const auto& t = g->transform;
        return fmt::format(
            "Gradient {{ focal: {}, linear: {}, stops: {}, spread: {}, transform: [{}, {}, {}, {}, {}, {}] }}",
            g->focal ? fmt::format("{}", *g->focal) : std::string("none"), g->linear, g->stops.size(),
            static_cast<int>(g->spread), t.sx, t.kx, t.ky, t.sy, t.tx, t.ty);
    }
    const auto& b = *source.bitmap();
    const auto& t = b.transform;
    return fmt::format("Bitmap {{ transform: [{}, {}, {}, {}, {}, {}], smooth: {}, repeat: {} }}", t.sx, t.kx, t.ky,
                       t.sy, t.tx, t.ty, b.smooth, b.repeat);
}

}  // namespace pennon_render_software::raster
