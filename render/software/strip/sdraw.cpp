/*
 * Turns drawing commands into fills, strokes and mask outlines recorded in one render context,
 * which rasterize_picture can turn into pixels. The bitmap, rectangle and line commands first
 * close a pending run layer, then place themselves in device pixels relative to the target's
 * origin. The mask state decides what follows: while a mask is collected, bitmaps and rectangles
 * add their outline to it, and while one is skipped they draw nothing. The context's paint, kept
 * ramp, transforms and stroke settings are shared by successive commands, so each draw sets what
 * it depends on and resets what would disturb the next.
 */
#include "render/software/strip/sdraw.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/panic.hpp"
#include "render/software/backend/stages.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"
#include "swf/value_types.hpp"

namespace pennon_render_software::strata {

namespace pr = pennon_render;
namespace sc = strata_common;

// A tx of 250 twips is 12.5 px; with origin 10 it lands at 2.5 in the target.
Affine device_transform(const pr::Matrix& m, std::int32_t origin_x, std::int32_t origin_y) {
    return Affine{{static_cast<double>(m.a), static_cast<double>(m.b), static_cast<double>(m.c),
                   static_cast<double>(m.d), m.tx.to_pixels() - origin_x, m.ty.to_pixels() - origin_y}};
}

bool is_marker(const pr::CommandList& commands, const pr::RenderBlendMode& mode,
               const swf::Rectangle<swf::Twips>& bounds, const swf::Rectangle<swf::Twips>& marker) {
    return commands.commands().empty() && !mode.is_shader() && mode.builtin == pr::BlendMode::Normal &&
           bounds == marker;
}

// Alpha and Erase show none of the layer's colour: they keep the backdrop in proportion to the
// layer's alpha, or to what that alpha leaves over.
sc::BlendMode blend_layer(pr::BlendMode mode) {
    using M = sc::Mix;
    using C = sc::Compose;
    switch (mode) {
        case pr::BlendMode::Normal:
        case pr::BlendMode::Layer: return {M::Normal, C::SrcOver};
        case pr::BlendMode::Multiply: return {M::Multiply, C::SrcOver};
        case pr::BlendMode::Screen: return {M::Screen, C::SrcOver};
        case pr::BlendMode::Lighten: return {M::Lighten, C::SrcOver};
        case pr::BlendMode::Darken: return {M::Darken, C::SrcOver};
        case pr::BlendMode::Difference: return {M::Difference, C::SrcOver};
        case pr::BlendMode::Add: return {M::Normal, C::Plus};
        case pr::BlendMode::Subtract: return {M::Difference, C::Dest};
        case pr::BlendMode::Invert: return {M::Exclusion, C::Dest};
        case pr::BlendMode::Alpha: return {M::Normal, C::DestIn};
        case pr::BlendMode::Erase: return {M::Normal, C::DestOut};
        case pr::BlendMode::Overlay: return {M::Overlay, C::SrcOver};
        case pr::BlendMode::HardLight: return {M::HardLight, C::SrcOver};
    }
    return {};
}

// 30 twips are 1.5 px and become 40 twips, -30 become -40, and 29 (1.45 px) become 20.
std::int32_t snap_twips(std::int32_t t) {
    const double v = std::round(swf::Twips{t}.to_pixels()) * swf::Twips::kTwipsPerPixel;  // halves away from zero
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

namespace {
// A handler's clip list, kept with its capacity for the thread's next handler.
thread_local std::vector<std::array<double, 4>> SPARE_CLIP_RECTS;
constexpr std::size_t KEPT_CLIP_RECTS = 1024;
}  // namespace

SDraw::SDraw(strata_cpu::RenderContext context, Refs r, std::int32_t origin_x, std::int32_t origin_y,
             std::uint32_t width, std::uint32_t height, std::uint8_t quality_tier, bool transparent, std::uint8_t strip)
    : ctx(std::move(context)),
      refs(r),
      origin{origin_x, origin_y},
      size{width, height},
      transparent_target(transparent),
      quality(quality_tier),
      strip_class(strip) {
    // Paths flatten where a drawing of the whole picture flattens them, so a
    // part of a frame gets the whole frame's edges.
    ctx.dispatcher->set_origin(origin_x, origin_y);
    // Takes the spare list's memory and leaves the spare empty, so a nested handler alive at the
    // same time allocates its own list.
    clip_rects = std::move(SPARE_CLIP_RECTS);
    clip_rects.clear();
}

SDraw::~SDraw() {
    // Only a list with more room than the spare replaces it, up to a cap that keeps one unusual
    // frame from holding memory for the thread's lifetime. A handler that was moved from has an
    // empty list and leaves the spare alone.
    if (clip_rects.capacity() > KEPT_CLIP_RECTS || clip_rects.capacity() <= SPARE_CLIP_RECTS.capacity()) return;
    SPARE_CLIP_RECTS = std::move(clip_rects);
}

SDraw::SDraw(strata_cpu::RenderContext context, const HandlerSetup& setup)
    : SDraw(std::move(context),
            Refs{setup.front, setup.warned, setup.front ? setup.front->settings : strata_cpu::RenderSettings{}},
            setup.origin_x, setup.origin_y, setup.width, setup.height, setup.quality, setup.transparent_target,
            setup.strip_class) {
    // Without a front the default settings passed above are placeholders; they are read from ctx
    // because `context` has been moved from by now.
    if (!setup.front) refs.settings = ctx.settings;
}

void SDraw::warn(std::string_view feature) {
    if (refs.warned) strata::warn(*refs.warned, std::string(feature));
}

// Clips, mask and run layer start empty rather than copied. A caller whose context covers only
// part of the parent's target must set origin and size afterwards, as manual_layer does.
SDraw SDraw::nested(const SDraw& parent, strata_cpu::RenderContext context, bool transparent) {
    return SDraw(std::move(context), parent.refs, parent.origin[0], parent.origin[1], parent.size[0], parent.size[1],
                 parent.quality, transparent, parent.strip_class);
}

// Needed before any command that isn't part of the run and before rasterizing; otherwise that
// command would be drawn into the run's layer. The blend mode goes back to the default so that
// later draws don't inherit the run's.
void SDraw::close_run() {
    if (!run_layer) return;
    run_layer.reset();
    ctx.blend_mode = sc::BlendMode{};
    pop_ctx_layer();
}

void SDraw::walk(pr::CommandList commands) { std::move(commands).execute(*this); }

// Each corner is mapped on its own, so rotated and skewed rectangles stay exact. The five elements
// form one part, and non-zero filling covers it even when the matrix mirrors it.
void SDraw::append_mask_rect(const Affine& t, double x0, double y0, double x1, double y1) {
    auto& p = mask.path;
    const std::size_t start = p.size();
    p.push_back(PathEl::move_to(t.apply({x0, y0})));
    p.push_back(PathEl::line_to(t.apply({x1, y0})));
    p.push_back(PathEl::line_to(t.apply({x1, y1})));
    p.push_back(PathEl::line_to(t.apply({x0, y1})));
    p.push_back(PathEl::close_path());
    mask.end_part(start, sc::FillRule::NonZero);
}

void SDraw::render_bitmap(pr::BitmapHandle bitmap, const pr::Transform& transform, bool smoothing,
                          pr::PixelSnapping snapping, pr::PixelRegion region) {
    close_run();
    if (stages::skips() == "bitmaps") return;
    pr::Matrix m = transform.matrix;
    if (snapping == pr::PixelSnapping::Always) {
        m.tx = swf::Twips{snap_twips(m.tx.get())};
        m.ty = swf::Twips{snap_twips(m.ty.get())};
    } else if (snapping == pr::PixelSnapping::Auto) {
        // Auto snaps only an unrotated draw within 0.001 of full size, and makes the scale exactly
        // 1: at 0.9995 a 1000 px bitmap would otherwise end half a pixel short.
        if (m.a >= 0.999f && m.a <= 1.001f && m.d >= 0.999f && m.d <= 1.001f && m.b == 0.0f && m.c == 0.0f) {
            m.a = m.d = 1.0f;
            m.tx = swf::Twips{snap_twips(m.tx.get())};
            m.ty = swf::Twips{snap_twips(m.ty.get())};
        }
    }
    const Affine d = device_transform(m, origin[0], origin[1]);
    const double w = static_cast<double>(region.x_max) - static_cast<double>(region.x_min);
    const double h = static_cast<double>(region.y_max) - static_cast<double>(region.y_min);
    std::array<double, 4> r{0, 0, w, h};
    // The mask takes the region's whole rectangle, whatever is transparent in the bitmap.
    if (mask.kind == MaskKind::Collecting) {
        append_mask_rect(d, r[0], r[1], r[2], r[3]);
        return;
    }
    if (mask.kind == MaskKind::Skipping) return;
    const auto box = soft_bitmap(bitmap).drawn_box();  // stops on a handle of another renderer

    const double tx = d.c[4], ty = d.c[5];
    // True when bitmap pixels fall exactly on device pixels; the size limit keeps the sums below
    // exact in a double.
    const bool integer = d.c[0] == 1.0 && d.c[3] == 1.0 && d.c[1] == 0.0 && d.c[2] == 0.0 && tx == std::floor(tx) &&
                         ty == std::floor(ty) && std::fabs(tx) < 1e15 && std::fabs(ty) < 1e15;
    // The draw can shrink to the box of drawn pixels only while the alpha add is not positive,
    // since a positive one would make the empty pixels around the box visible.
    if (box && integer && transform.color_transform.a_add <= 0) {
        const double xmin = region.x_min, xmax = region.x_max, ymin = region.y_min, ymax = region.y_max;
        const double x0 = std::max<double>((*box)[0], xmin) - xmin + tx;
        const double x1 = std::min<double>((*box)[2], xmax) - xmin + tx;
        const double y0 = std::max<double>((*box)[1], ymin) - ymin + ty;
        const double y1 = std::min<double>((*box)[3], ymax) - ymin + ty;
        if (x0 >= x1 || y0 >= y1) return;
        // Widens the box to multiples of 4, with 4 more on the left and top, but not past the
        // bitmap. With tx = 3 and a box from 10 to 21 in a region starting at 0 and 100 wide, x0 =
        // 13 and x1 = 24 give 8 to 24 on the target, or 5 to 21 in the bitmap.
        const double cx0 = std::max(4 * std::floor(x0 / 4) - 4, tx);
        const double cy0 = std::max(4 * std::floor(y0 / 4) - 4, ty);
        double cx1 = std::min(4 * std::ceil(x1 / 4), tx + w);
        double cy1 = std::min(4 * std::ceil(y1 / 4), ty + h);
        // A right or bottom edge at or beyond the target's goes back to the bitmap's own; what
        // this adds lies outside the target.
        if (cx1 >= static_cast<double>(size[0])) cx1 = tx + w;
        if (cy1 >= static_cast<double>(size[1])) cy1 = ty + h;
        r = {cx0 - tx, cy0 - ty, cx1 - tx, cy1 - ty};
    }
    if (r[0] == 0 && r[1] == 0 && r[2] == 0 && r[3] == 0) return;
    // Only chooses which stage the time is booked under; the drawing itself goes by `smoothing`.
    const bool one_to_one =
        !smoothing && std::fabs(m.a - 1.0f) <= 0.001f && std::fabs(m.d - 1.0f) <= 0.001f && m.b == 0.0f && m.c == 0.0f;
    stages::Scope timer(one_to_one ? stages::Stage::Bitmaps1to1 : stages::Stage::BitmapsScaled);
    // Bitmap pixels to the draw's rectangle: the region's corner lands on its origin.
    const Affine region_corner =
        Affine::translate(-static_cast<double>(region.x_min), -static_cast<double>(region.y_min));
    const bool painted = set_bitmap_paint(bitmap, region_corner, smoothing, false, transform.color_transform, d);
    if (painted) {
        ctx.transform = d;
        ctx.paint_transform = region_corner;
        ctx.fill_rule = sc::FillRule::NonZero;
        // Leaves out a rectangle with no area, or one reversed along a single axis.
        if ((r[2] - r[0]) * (r[3] - r[1]) > 0) ctx.fill_rect(r[0], r[1], r[2], r[3]);
        ctx.paint_transform = Affine::identity();
        // Keeps the tint of such a transform from colouring the next draw.
        if (!simple_color_transform(transform.color_transform)) ctx.tint.reset();
    }
    if (stages::ON.load(std::memory_order_relaxed))
        timer.end(pixels(
            size[0], size[1], d,
            {static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2]), static_cast<float>(r[3])}));
}

void SDraw::render_stage3d(pr::BitmapHandle, const pr::Transform&) {
    close_run();
    warn("Stage3D");
}

// The matrix carries the rectangle's size and place, as the drawn shape is the unit square.
void SDraw::draw_rect(swf::Color color, const pr::Matrix& matrix) {
    close_run();
    const Affine d = device_transform(matrix, origin[0], origin[1]);
    if (mask.kind == MaskKind::Collecting) {
        append_mask_rect(d, 0, 0, 1, 1);
        return;
    }
    if (mask.kind == MaskKind::Skipping) return;
    ctx.paint = solid(color);
    // Drops a ramp left by an earlier gradient, which doesn't belong to the solid paint.
    ctx.kept_ramp.reset();
    ctx.transform = d;
    ctx.fill_rect(0, 0, 1, 1);
}

void SDraw::draw_line(swf::Color color, const pr::Matrix& matrix) {
    close_run();
    hairline(color, matrix, false);
}

void SDraw::draw_line_rect(swf::Color color, const pr::Matrix& matrix) {
    close_run();
    hairline(color, matrix, true);
}

// Lines add nothing to a mask outline: they are dropped while one is collected as well as while
// one is skipped.
void SDraw::hairline(swf::Color color, const pr::Matrix& matrix, bool rectangle) {
    if (mask.kind != MaskKind::Off) return;
    // The extra 10 twips are half a pixel and put the line on pixel centres: a vertical line at 40
    // twips runs at 2.5 px, so its one-pixel stroke fills the column from 2 to 3.
    const Affine t{{static_cast<double>(matrix.a), static_cast<double>(matrix.b), static_cast<double>(matrix.c),
                    static_cast<double>(matrix.d), swf::Twips{matrix.tx.get() + 10}.to_pixels() - origin[0],
                    swf::Twips{matrix.ty.get() + 10}.to_pixels() - origin[1]}};
    PathEl path[5];
    std::size_t n = 0;
    path[n++] = PathEl::move_to(t.apply({0, 0}));
    path[n++] = PathEl::line_to(t.apply({1, 0}));
    if (rectangle) {
        path[n++] = PathEl::line_to(t.apply({1, 1}));
        path[n++] = PathEl::line_to(t.apply({0, 1}));
        path[n++] = PathEl::close_path();
    }
    ctx.paint = solid(color);
    ctx.kept_ramp.reset();
    // Every stroke field is set, because the context keeps those of the previous stroke.
    ctx.stroke.width = 1.0;
    ctx.stroke.join = sc::curve::Join::Round;
    ctx.stroke.start_cap = ctx.stroke.end_cap = sc::curve::Cap::Round;
    ctx.stroke.miter_limit = 4.0;
    ctx.stroke.dash_pattern.clear();
    ctx.stroke.dash_offset = 0;
    // The points are already in device pixels; under the matrix itself the width would scale with
    // the draw.
    ctx.transform = Affine::identity();
    ctx.stroke_path(std::span<const PathEl>(path, n));
}

std::shared_ptr<sc::Pixmap> rasterize_picture(strata_cpu::RenderContext& context) {
    // Recorded work may still be waiting in the dispatcher, so it is flushed before the pixels are
    // read.
    context.dispatcher->flush();
    auto pm = std::make_shared<sc::Pixmap>();
    pm->width = context.width;
    pm->height = context.height;
    pm->buf.assign(std::size_t{context.width} * context.height, 0);
    // With an empty registry, images can't be looked up by id here; paints must carry their
    // pixmap, as picture_paint's do.
    const strata_cpu::ImageRegistry none;
    context.rasterize(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(pm->buf.data()), pm->buf.size() * 4),
                      none);
    return pm;
}

}  // namespace pennon_render_software::strata
