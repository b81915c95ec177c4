/*
 * Runs a list of display filters over one bitmap in place, in list order, so each step reads the
 * pixels the step before it left. apply_drawn takes the level from blur_simd::level() and hands
 * over to apply_drawn_at, which turns each filter's record into the plain parameters of its step
 * and calls it. A drawn box travels along the loop: glow and drop shadow take it and answer a new
 * one, a shader passes it on, and the other steps drop it. A StepTimer around each step adds its
 * time and the bitmap's pixel count to shared atomic counters.
 */
#include "render/software/filters/apply.hpp"

#include <algorithm>

#include "render/software/filters/bevel.hpp"
#include "render/software/filters/blur.hpp"
#include "render/software/filters/color_matrix.hpp"
#include "render/software/filters/glow.hpp"
#include "render/software/filters/stages.hpp"

namespace pennon_render_software::filters {

namespace {

using namespace swf::types;
using stages::FilterKind;

Rgba rgba(swf::Color c) { return {c.r, c.g, c.b, c.a}; }

ColorMatrix matrix_of(const ColorMatrixFilter& f) {
    ColorMatrix m;
    // The copy has no bound of its own: the filter's matrix must not be longer than ColorMatrix.
    std::copy(std::begin(f.matrix), std::end(f.matrix), m.begin());
    return m;
}

// Copies the fixed-point fields raw, since gradient_effect_at does the scaling. The records keep
// their order, which ramp_of walks from front to back.
GradientParams gradient_of(const GradientFilter& f) {
    GradientParams g;
    for (const auto& r : f.colors) g.colors.push_back({rgba(r.color), r.ratio});
    g.blur_x = f.blur_x.raw;
    g.blur_y = f.blur_y.raw;
    g.angle = f.angle.raw;
    g.distance = f.distance.raw;
    g.strength = f.strength.raw;
    g.flags = f.flags.bits;
    return g;
}

// Times one step into the stage statistics: its own time, less nested steps.
class StepTimer {
public:
    StepTimer() {
        // ON is read once here and kept, so a switch flipped during a step cannot make finish work
        // from a start that was never taken.
        on_ = stages::ON.load(std::memory_order_relaxed);
        if (on_) {
            ok_ = stages::now_ns(start_);
            nested_start_ = stages::NESTED_NS.load(std::memory_order_relaxed);
        }
    }
    void finish(FilterKind kind, std::uint64_t pixels) {
        if (!on_) return;
        std::uint64_t now = 0;
        std::uint64_t own = 0;
        const std::uint64_t nested = stages::NESTED_NS.load(std::memory_order_relaxed) - nested_start_;
        // A clock that failed, ran backwards or shows less than the nested time gives 0 rather
        // than a wrapped unsigned difference. With 100 ns elapsed and 30 ns booked by inner steps
        // meanwhile, own is 70.
        if (ok_ && stages::now_ns(now) && now >= start_ && now - start_ >= nested) own = now - start_ - nested;
        // Adding only the own time is enough: with the 30 already booked inside, an enclosing
        // timer sees the full 100 as nested.
        stages::NESTED_NS.fetch_add(own, std::memory_order_relaxed);
        const std::size_t stage = std::min(stages::STAGE.load(std::memory_order_relaxed), stages::STAGE_COUNT - 1);
        const auto k = static_cast<std::size_t>(kind);
        stages::NS[stage][k].fetch_add(own, std::memory_order_relaxed);
        stages::PIXELS[stage][k].fetch_add(pixels, std::memory_order_relaxed);
    }

private:
    bool on_ = false, ok_ = false;
    std::uint64_t start_ = 0, nested_start_ = 0;
};

}  // namespace

AppliedFilters apply_drawn(const BitmapView& bitmap, std::span<const pennon_render::Filter> filters,
                           std::optional<DrawnBox> drawn, const MapReader& read_map) {
    return apply_drawn_at(bitmap, filters, drawn, blur_simd::level(), read_map);
}

AppliedFilters apply_drawn_at(const BitmapView& bitmap, std::span<const pennon_render::Filter> filters,
                              std::optional<DrawnBox> drawn, Level level, const MapReader& read_map) {
    AppliedFilters out;
    out.drawn = drawn;
    const std::uint64_t pixels = std::uint64_t{bitmap.width} * bitmap.height;
    std::size_t i = 0;
    while (i < filters.size()) {
        const pennon_render::Filter& filter = filters[i++];
        const std::optional<DrawnBox> before = out.drawn;
        // Cleared before the step, so only a branch that sets it again hands a box on; an old box
        // need not hold once a step has spread or moved pixels.
        out.drawn.reset();
        StepTimer timer;
        FilterKind kind = FilterKind::Other;
        const auto& v = filter.value;
        if (auto* f = std::get_if<BevelFilter>(&v)) {
            kind = FilterKind::Bevel;
            bevel_at(bitmap,
                     {rgba(f->shadow_color), rgba(f->highlight_color), f->blur_x.raw, f->blur_y.raw, f->angle.raw,
                      f->distance.raw, f->strength.raw, f->flags.bits},
                     level);
        } else if (auto* f = std::get_if<BlurFilter>(&v)) {
            kind = FilterKind::Blur;
            // Look-ahead: a following colour matrix may be applied in the same pass.
            std::optional<ColorMatrix> next_matrix;
            if (i < filters.size()) {
                if (auto* cm = std::get_if<ColorMatrixFilter>(&filters[i].value)) next_matrix = matrix_of(*cm);
            }
            // True means the matrix was applied along with the blur, so its filter is skipped and
            // its time counts as Blur. On false the loop meets the matrix next and runs it as a
            // step of its own.
            const bool fused = blur_then_at(bitmap, {f->blur_x.raw, f->blur_y.raw, f->flags.bits}, level,
                                            next_matrix ? &*next_matrix : nullptr);
            if (fused) ++i;
        } else if (auto* f = std::get_if<ColorMatrixFilter>(&v)) {
            kind = FilterKind::ColorMatrix;
            color_matrix_except_at(bitmap, matrix_of(*f), level, std::nullopt);
        } else if (auto* f = std::get_if<ConvolutionFilter>(&v)) {
            convolution(bitmap, {f->num_matrix_cols, f->num_matrix_rows, f->matrix, f->divisor, f->bias,
                                 rgba(f->default_color), f->flags.bits});
        } else if (auto* f = std::get_if<pennon_render::DisplacementMapFilter>(&v)) {
            // Declared outside the call because d.map_bitmap only points into its pixels: the copy
            // must live until displacement_map returns. An empty reader is tested first, as
            // calling an empty std::function throws.
            std::optional<MapCopy> map;
            if (f->map_bitmap && read_map) map = read_map(f->map_bitmap);
            DisplacementParams d;
            if (map) d.map_bitmap = MapPixels{map->pixels, map->width, map->height};
            d.map_point_x = f->map_point_x;
            d.map_point_y = f->map_point_y;
            d.component_x = f->component_x;
            d.component_y = f->component_y;
            d.scale_x = f->scale_x;
            d.scale_y = f->scale_y;
            d.viewscale_x = f->viewscale_x;
            d.viewscale_y = f->viewscale_y;
            d.color = rgba(f->color);
            d.mode = static_cast<DisplacementMode>(f->mode);
            displacement_map(bitmap, d);
        } else if (auto* f = std::get_if<DropShadowFilter>(&v)) {
            kind = FilterKind::DropShadow;
            const auto [dx, dy] = shadow_offset(f->angle.raw, f->distance.raw);
            out.drawn = glow_at(bitmap, {rgba(f->color), f->blur_x.raw, f->blur_y.raw, f->strength.raw, f->flags.bits},
                                before, dx, dy, level);
        } else if (auto* f = std::get_if<GlowFilter>(&v)) {
            kind = FilterKind::Glow;
            out.drawn = glow_at(bitmap, {rgba(f->color), f->blur_x.raw, f->blur_y.raw, f->strength.raw, f->flags.bits},
                                before, 0, 0, level);
        } else if (auto* f = std::get_if<pennon_render::GradientBevel>(&v)) {
            gradient_effect_at(bitmap, gradient_of(f->f), true, level);
        } else if (auto* f = std::get_if<pennon_render::GradientGlow>(&v)) {
            gradient_effect_at(bitmap, gradient_of(f->f), false, level);
        } else if (std::holds_alternative<pennon_render::ShaderFilter>(v)) {
            // Pixel Bender kernels run on the GPU only: the picture is left as it is.
            out.unsupported.push_back("Shader");
            // Nothing was drawn, so the box from before the step still holds.
            out.drawn = before;
        }
        timer.finish(kind, pixels);
    }
    return out;
}

}  // namespace pennon_render_software::filters
