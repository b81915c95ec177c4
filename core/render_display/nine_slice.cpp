// Nine-slice scaling of clips and their shapes.
#include "core/render_display/nine_slice.hpp"

#include <cmath>

#include "core/display/drawing.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/display/shape_object.hpp"
#include "core/library/library.hpp"
#include "core/library/movie_library_source.hpp"
#include "core/render_display/interpolation.hpp"
#include "core/render_display/render_object.hpp"
#include "render/shape_distill.hpp"

namespace pennon_render_display::nine_slice {

using pennon_display::DisplayObject;
using pennon_display::Kind;
using pennon_render::Matrix;
using pennon_render::NineSlice;

namespace {

// Last resort for shapes when neither the movie's library nor the context supplies bitmaps.
pennon_render::NullBitmapSource no_bitmaps;

// Compares exactly, without a tolerance, so any change of bounds, grid or scale makes a remembered
// sliced shape unusable.
bool axes_equal(const pennon_render::NineSliceAxis& a, const pennon_render::NineSliceAxis& b) {
    return a.bounds_min == b.bounds_min && a.bounds_max == b.bounds_max && a.grid_min == b.grid_min &&
           a.grid_max == b.grid_max && a.scale == b.scale;
}

bool slices_equal(const NineSlice& a, const NineSlice& b) { return axes_equal(a.x, b.x) && axes_equal(a.y, b.y); }

bool is_identity(const Matrix& m) {
    return m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.tx.get() == 0 && m.ty.get() == 0;
}

// The lower limit keeps 1 / scale finite as a float for unscaled(). NaN fails the first
// comparison, and a grid with no extent on the axis is refused.
bool axis_valid(float s, double lo, double hi) { return std::fabs(s) >= 1.1754944e-38f && std::isfinite(s) && hi > lo; }

// Only a graphic with no blend mode, filters, cache, mask or scroll rectangle can be sliced
// directly; any other child needs the full render path.
bool plain_shape(const DisplayObject& c) {
    const auto& b = c.base();
    const auto* rare = b.rare_or_null();
    return c.kind() == Kind::Graphic && b.blend_mode == 0 && b.filters.empty() && !b.bitmap_cache && !b.masker &&
           !b.maskee && !(rare && rare->scroll_rect);
}

}  // namespace

std::optional<NineSlice> nine_slice(const DisplayObject& o, const Matrix& m) {
    const auto* rare = o.base().rare_or_null();
    if (!rare || !pennon_display::is_valid(rare->scaling_grid)) return std::nullopt;
    // The lengths of the matrix columns are the scales, so rotation is allowed: a = 0, b = 2, c =
    // -3, d = 0 gives 2 and 3. The next test is the cosine between the axes, which refuses skew. A
    // zero column makes it NaN, which passes there and is then refused by axis_valid.
    const float sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
    if (std::fabs((m.a * m.c + m.b * m.d) / (sx * sy)) > 1e-4f) return std::nullopt;
    const auto& g = rare->scaling_grid;
    if (!axis_valid(sx, g.x_min.get(), g.x_max.get()) || !axis_valid(sy, g.y_min.get(), g.y_max.get()))
        return std::nullopt;
    // Bounds and grid are both in the object's own twips; only the scale is taken from `m`.
    const auto bounds = pennon_display::bounds_with_transform(o, Matrix{}, pennon_display::BoundsMode::Content);
    NineSlice s;
    s.x = {double(bounds.x_min.get()), double(bounds.x_max.get()), double(g.x_min.get()), double(g.x_max.get()),
           double(std::fabs(sx))};
    s.y = {double(bounds.y_min.get()), double(bounds.y_max.get()), double(g.y_min.get()), double(g.y_max.get()),
           double(std::fabs(sy))};
    return s;
}

// Returns the current matrix unless the child can really be interpolated: mode 2, a container
// whose timeline children jump together, an unusable source, an unchanged matrix and a jump of the
// child itself each rule it out.
Matrix drawn_matrix(const DisplayObject& child, const RenderContext& ctx) {
    const auto& b = child.base();
    if (ctx.interpolation.mode == 2) return b.matrix;
    const bool placed = interpolation::timeline_placed(b);
    if (placed && b.parent && interpolation::timeline_jumps(*b.parent)) return b.matrix;
    if (!interpolation::source_usable(b)) return b.matrix;
    const auto& src = *b.interpolation_source;
    if (src.matrix == b.matrix || interpolation::jumps_to(src, b.matrix, placed)) return b.matrix;
    return interpolation::interpolate_matrix(child, src.matrix, b.matrix, ctx.interpolation.fraction);
}

// The inverse of the slice's scale, without rotation or translation: a scale of 2 on x gives a =
// 0.5.
pennon_render::Transform unscaled(const NineSlice& slice) {
    pennon_render::Transform t;
    t.matrix.a = static_cast<float>(1 / slice.x.scale);
    t.matrix.d = static_cast<float>(1 / slice.y.scale);
    return t;
}

void render_child(const DisplayObject& child, RenderContext& ctx, const NineSlice& slice, const Matrix& s) {
    if (plain_shape(child)) {
        // Taken and cleared in one step so that it applies to this child alone. It replaces both
        // matrix and colour, and interpolation is worked out here only without it.
        auto pending = std::exchange(ctx.pending_transform, std::nullopt);
        Matrix own;
        swf::ColorTransform color;
        if (pending) {
            own = pending->matrix;
            color = pending->color_transform;
        } else {
            own = drawn_matrix(child, ctx);
            color = child.base().color_transform;
            if (ctx.interpolation.mode != 2 && interpolation::source_usable(child.base()) &&
                child.base().interpolation_source->shown &&
                !(child.base().interpolation_source->color_transform == color)) {
                color = interpolation::interpolate_color_transform(child.base().interpolation_source->color_transform,
                                                                   color, ctx.interpolation.fraction);
                ctx.interpolation.mode = 1;
            }
        }
        pennon_render::Transform t = unscaled(slice);
        t.color_transform = color;
        ctx.transform_stack.push(t);
        // The child's matrix goes to the slicer instead of onto the stack, because the cut depends
        // on where the shape lies relative to the clip's grid.
        render_sliced(child, ctx, slice, s * own);
        ctx.transform_stack.pop();
        return;
    }
    // Children that are not plain shapes are not cut. They are drawn as usual under `s`, and a
    // pending transform is left in the context for that path.
    if (is_identity(s)) {
        render_with_options(child, ctx, kChildOptions);
        return;
    }
    pennon_render::Transform t;
    t.matrix = s;
    ctx.transform_stack.push(t);
    render_with_options(child, ctx, kChildOptions);
    ctx.transform_stack.pop();
}

void render_sliced(const DisplayObject& graphic, RenderContext& ctx, const NineSlice& slice, const Matrix& m) {
    // A graphic with a script drawing is sliced by the drawing itself, and its library shape is
    // not looked at.
    if (auto* drawing = const_cast<pennon_display::Drawing*>(pennon_display::drawing_of(graphic))) {
        drawing->render_sliced(ctx.renderer, ctx.commands, ctx.transform_stack, slice, m);
        return;
    }
    auto& record = const_cast<pennon_display::GraphicRecord&>(*graphic.as<pennon_display::GraphicRecord>());
    const auto& shared = record.shared;
    if (!shared || shared->shape.get().shape.empty()) return;
    const float scale = ctx.drawing_scale();
    auto& memo = record.nine_slice;
    // The remembered shape is reused while grid and matrix are equal and the drawing scale stays
    // within a factor of two of the one it was registered at: made at 1, it serves 0.5 to 2 and is
    // remade at 2.5.
    const bool reuse = memo && memo->handle && slices_equal(memo->grid, slice) && memo->matrix == m &&
                       std::fabs(scale / memo->scale) >= 0.5f && std::fabs(scale / memo->scale) <= 2.0f &&
                       !memo->handle->needs_remaking();
    if (!reuse) {
        auto shape = pennon_render::DistilledShape::from(shared->shape.get());
        shape.id = shared->id;
        const pennon_render::SlicedShape cut = slice.slice(shape, m);
        // Declared outside the condition because `bitmaps` may point into it until the shape is
        // registered. The library of the graphic's own movie takes precedence over the context's
        // bitmaps.
        std::optional<pennon_library::MovieLibrarySource> holder;
        pennon_render::BitmapSource* bitmaps = ctx.bitmaps ? ctx.bitmaps : &no_bitmaps;
        if (ctx.library)
            if (auto lib = ctx.library->library_for_movie(graphic.base().movie)) bitmaps = &holder.emplace(**lib);
        auto handle = ctx.renderer.register_shape_with_scale(cut.distilled(), *bitmaps, scale);
        // On failure nothing is drawn and the previous entry stays, so the next draw tries again.
        if (!handle) return;
        memo.reset(new pennon_display::SlicedEntry{slice, m, scale, std::move(handle)});
    }
    ctx.commands.render_shape(memo->handle, ctx.transform_stack.transform());
}

}  // namespace pennon_render_display::nine_slice
