/*
 * Turns brushes into cairo patterns and uses them to fill, stroke and composite onto pixel
 * surfaces that cairo works on in place. A brush first goes through `paint`, which yields a
 * `Paint` owning its pattern or nothing when cairo could not use it; a `Canvas` then draws paths
 * with that paint. Fills and strokes with a mask or a partial opacity take a detour through a
 * temporary group in `through`. The cairo context is the state shared between drawing calls, so a
 * call saves and restores it, and replaces it afterwards if it has failed. Path construction and
 * colour transforms at the end work without cairo.
 */
#include "render/software/path/draw_raster.hpp"
#include "base/text.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace pennon_render_software::raster {

namespace {

// Cairo refuses image surfaces with a side above this.
constexpr std::uint32_t CAIRO_SIDE = 32767;

// Cairo takes the matrix column by column (xx, yx, xy, yy), so `ky` comes before `kx`. A point
// maps to x' = sx*x + kx*y + tx and y' = ky*x + sy*y + ty, the same rule `transformed` applies.
cairo_matrix_t matrix_of(const Affine& a) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, a.sx, a.ky, a.kx, a.sy, a.tx, a.ty);
    return m;
}

bool finite(const cairo_matrix_t& m) {
    return std::isfinite(m.xx) && std::isfinite(m.yx) && std::isfinite(m.xy) && std::isfinite(m.yy) &&
           std::isfinite(m.x0) && std::isfinite(m.y0);
}

// Invertible and finite both ways: what cairo accepts as a transform.
bool invertible(const cairo_matrix_t& m) {
    if (!finite(m)) return false;
    cairo_matrix_t inv = m;
    // The inverse is tested too: a matrix with very small but finite scales can have an inverse
    // that overflows to infinity. Setting a matrix cairo can't invert would put the context or
    // pattern into an error state.
    return cairo_matrix_invert(&inv) == CAIRO_STATUS_SUCCESS && finite(inv);
}

cairo_extend_t extend_of(Spread s) {
    switch (s) {
        case Spread::Pad: return CAIRO_EXTEND_PAD;
        case Spread::Reflect: return CAIRO_EXTEND_REFLECT;
        case Spread::Repeat: return CAIRO_EXTEND_REPEAT;
    }
    return CAIRO_EXTEND_PAD;
}

// These operators work channel by channel, which is what lets red and blue stay swapped. A mode
// based on hue or luminosity weighs the channels differently and would give wrong colours here.
cairo_operator_t operator_of(Mode m) {
    switch (m) {
        case Mode::SourceOver: return CAIRO_OPERATOR_OVER;
        case Mode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
        case Mode::Screen: return CAIRO_OPERATOR_SCREEN;
        case Mode::Lighten: return CAIRO_OPERATOR_LIGHTEN;
        case Mode::Darken: return CAIRO_OPERATOR_DARKEN;
        case Mode::Difference: return CAIRO_OPERATOR_DIFFERENCE;
        case Mode::Plus: return CAIRO_OPERATOR_ADD;
        case Mode::Overlay: return CAIRO_OPERATOR_OVERLAY;
        case Mode::HardLight: return CAIRO_OPERATOR_HARD_LIGHT;
    }
    return CAIRO_OPERATOR_OVER;
}

// Red and blue change places: cairo reads our pixels that way round.
void add_stop(cairo_pattern_t* p, const Stop& s) {
    cairo_pattern_add_color_stop_rgba(p, s.position, s.rgba[2], s.rgba[1], s.rgba[0], s.rgba[3]);
}
cairo_pattern_t* solid_pattern(const std::array<float, 4>& c) {
    return cairo_pattern_create_rgba(c[2], c[1], c[0], c[3]);
}

// The shader transform: the brush's own, then the given one; the identity
// for a degenerate brush transform.
cairo_matrix_t shader_matrix(const Affine& brush, const Affine& given) {
    cairo_matrix_t m;
    // Only the four linear terms are tested. When they are zero the result is the plain identity:
    // the brush's translation and `given` are both dropped. A matrix that is singular in another
    // way goes on and is refused by `place`.
    if (brush.sx == 0 && brush.kx == 0 && brush.ky == 0 && brush.sy == 0) {
        cairo_matrix_init_identity(&m);
        return m;
    }
    const cairo_matrix_t b = matrix_of(brush), g = matrix_of(given);
    // Cairo applies the first operand first, so a point goes through the brush transform and then
    // through the given one.
    cairo_matrix_multiply(&m, &b, &g);
    return m;
}

// Pattern space is shader space seen from user space: cairo wants the inverse.
// Gradient geometry is given `unit` times smaller than the brush has it.
bool place(cairo_pattern_t* p, const cairo_matrix_t& shader, double unit = 1.0) {
    // Checked before anything is set, so that a bad matrix is reported as false instead of leaving
    // the pattern in an error state.
    if (!invertible(shader)) return false;
    cairo_matrix_t inv = shader;
    cairo_matrix_invert(&inv);
    if (unit != 1.0) {
        cairo_matrix_t scale, both;
        cairo_matrix_init_scale(&scale, 1.0 / unit, 1.0 / unit);
        // The inverse comes first, then the shrinking. With `unit` 16384, a pixel that the inverse
        // takes to 8192 in brush space ends at 0.5 in pattern space, where the circle has radius
        // 1.
        cairo_matrix_multiply(&both, &inv, &scale);
        inv = both;
    }
    if (!finite(inv)) return false;
    cairo_pattern_set_matrix(p, &inv);
    return cairo_pattern_status(p) == CAIRO_STATUS_SUCCESS;
}

// Takes over `p`: it is either returned, ready for use, or destroyed here, so a caller that gets
// nothing has nothing to release.
std::optional<cairo_pattern_t*> gradient_pattern(cairo_pattern_t* p, Spread spread, std::span<const GradientStop> stops,
                                                 const Affine& brush, const Affine& given, double unit) {
    for (const Stop& s : gradient_stops(stops)) add_stop(p, s);
    cairo_pattern_set_extend(p, extend_of(spread));
    if (!place(p, shader_matrix(brush, given), unit)) {
        cairo_pattern_destroy(p);
        return std::nullopt;
    }
    return p;
}

// Scales the channels to 0..1 without multiplying by alpha, because cairo's colour and stop calls
// expect unpremultiplied values.
std::array<float, 4> straight(swf::Color c) {
    constexpr float k = 1.0f / 255.0f;
    return {c.r * k, c.g * k, c.b * k, c.a * k};
}

// Adds to the context's current path without clearing it. Cairo converts points with the matrix in
// force at the time of the call, so the matrix must be set before this runs.
void append(cairo_t* cr, const Path& path) {
    // The current point, kept for the quadratic case, which needs the start of its curve.
    double cx = 0, cy = 0;
    for (const Segment s : path.segments()) {
        const auto& p = s.points;
        switch (s.verb) {
            case Verb::Move:
                cairo_move_to(cr, p[0].x, p[0].y);
                cx = p[0].x, cy = p[0].y;
                break;
            case Verb::Line:
                cairo_line_to(cr, p[0].x, p[0].y);
                cx = p[0].x, cy = p[0].y;
                break;
            case Verb::Quad: {
                const double qx = p[0].x, qy = p[0].y, ex = p[1].x, ey = p[1].y;
                // Cairo has only cubic curves, so the quadratic is raised by a degree: each cubic
                // control lies two thirds of the way from an end point to the quadratic's control.
                // On one axis, start 0, control 3 and end 6 give controls 2 and 4.
                cairo_curve_to(cr, cx + (qx - cx) * (2.0 / 3.0), cy + (qy - cy) * (2.0 / 3.0),
                               ex + (qx - ex) * (2.0 / 3.0), ey + (qy - ey) * (2.0 / 3.0), ex, ey);
                cx = ex, cy = ey;
                break;
            }
            case Verb::Cubic:
                cairo_curve_to(cr, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
                cx = p[2].x, cy = p[2].y;
                break;
            case Verb::Close: {
                cairo_close_path(cr);
                // Closing moves the current point back to the start of the subpath. A curve may
                // follow without a new move, so the tracked point has to follow as well.
                cairo_get_current_point(cr, &cx, &cy);
                break;
            }
        }
    }
}

// Makes a cairo view of the pixels without copying them, so the surface must outlive the view.
// Rows are taken as tightly packed, width * 4 bytes. `Canvas` wraps its target here as well, and
// there cairo does write through the pointer; its constructor asks for a non-const surface.
cairo_surface_t* wrap(const Surface& s) {
    if (s.width() > CAIRO_SIDE || s.height() > CAIRO_SIDE) return nullptr;
    // Cairo only reads a source; the const goes away for its interface.
    auto* data = const_cast<unsigned char*>(s.data().data());
    cairo_surface_t* surf =
        cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, static_cast<int>(s.width()),
                                            static_cast<int>(s.height()), static_cast<int>(s.width() * 4));
    // Cairo reports failure through an error object, not a null pointer, so the status has to be
    // asked for.
    if (cairo_surface_status(surf) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surf);
        return nullptr;
    }
    return surf;
}

// The same borrowing view for a mask. The mask's own stride is passed because its rows may be
// padded: a width of 5 gives rows of 8 bytes.
cairo_surface_t* wrap(const CoverageMask& m) {
    if (m.width() > CAIRO_SIDE || m.height() > CAIRO_SIDE) return nullptr;
    auto* data = const_cast<unsigned char*>(m.data());
    cairo_surface_t* surf = cairo_image_surface_create_for_data(
        data, CAIRO_FORMAT_A8, static_cast<int>(m.width()), static_cast<int>(m.height()), static_cast<int>(m.stride()));
    if (cairo_surface_status(surf) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surf);
        return nullptr;
    }
    return surf;
}

// Integer device box of an operation, clipped to the target; false when empty.
struct Box {
    double x0, y0, x1, y1;
};
bool clip_box(Box& b, std::uint32_t width, std::uint32_t height) {
    // Rounds outwards and adds a pixel of margin for anti-aliased edges: 10.4 to 20.2 becomes 9 to
    // 22 before clipping. The computed value stands first in max and min because both return their
    // first argument when it is NaN, which lets the last test reject it.
    b.x0 = std::max(std::floor(b.x0) - 1, 0.0);
    b.y0 = std::max(std::floor(b.y0) - 1, 0.0);
    b.x1 = std::min(std::ceil(b.x1) + 1, static_cast<double>(width));
    b.y1 = std::min(std::ceil(b.y1) + 1, static_cast<double>(height));
    return b.x1 > b.x0 && b.y1 > b.y0;  // false for NaN too
}

Box mapped_bounds(const Rect& r, const cairo_matrix_t& m) {
    // Starts inside out, so the first corner sets every side. A NaN coordinate loses each
    // comparison and changes nothing; if no corner is usable the box stays inverted and `clip_box`
    // reports it as empty.
    Box b{INFINITY, INFINITY, -INFINITY, -INFINITY};
    // All four corners are mapped, since under rotation or skew any of them can become an extreme.
    const double xs[2] = {r.left, r.right}, ys[2] = {r.top, r.bottom};
    for (double x : xs)
        for (double y : ys) {
            double px = x, py = y;
            cairo_matrix_transform_point(&m, &px, &py);
            b.x0 = std::min(b.x0, px), b.y0 = std::min(b.y0, py);
            b.x1 = std::max(b.x1, px), b.y1 = std::max(b.y1, py);
        }
    return b;
}

}  // namespace

bool selects_path_raster(std::string_view value) { return pennon::equals_ignoring_ascii_case(value, NAME); }

std::vector<Stop> gradient_stops(std::span<const GradientStop> stops) {
    std::vector<Stop> out;
    out.reserve(stops.size());
    for (const GradientStop& s : stops) {
        // NaN has to be caught first, because clamp would hand it back unchanged. Infinities end
        // at 0 or 1. Order and repeated positions are kept, so two stops at one position still
        // make a hard edge.
        const float pos = std::isnan(s.position) ? 0.0f : std::clamp(s.position, 0.0f, 1.0f);
        out.push_back({pos, straight(s.color)});
    }
    return out;
}

// ---- paints ----

Paint::Paint(Paint&& o) noexcept
    : pattern_(std::exchange(o.pattern_, nullptr)), opacity_(o.opacity_), anti_alias_(o.anti_alias_) {}
Paint& Paint::operator=(Paint&& o) noexcept {
    // Without this test, moving a paint onto itself would destroy the pattern it is about to keep.
    if (this != &o) {
        if (pattern_) cairo_pattern_destroy(pattern_);
        pattern_ = std::exchange(o.pattern_, nullptr);
        opacity_ = o.opacity_;
        anti_alias_ = o.anti_alias_;
    }
    return *this;
}
Paint::~Paint() {
    if (pattern_) cairo_pattern_destroy(pattern_);
}

std::optional<Paint> paint(const Brush& brush, const Affine& transform, bool anti_alias) {
    // Stays null when a gradient has no stops or a radial one an unusable radius; the check after
    // the branches turns that into a refusal.
    cairo_pattern_t* p = nullptr;
    float opacity = 1;
    if (const auto* s = std::get_if<Brush::Solid>(&brush.value)) {
        p = solid_pattern(straight(s->color));
    } else if (const auto* l = std::get_if<Brush::Linear>(&brush.value)) {
        // A single stop is one colour everywhere, so geometry and transforms are not looked at and
        // can't cause a refusal.
        if (l->stops.size() == 1) {
            p = solid_pattern(straight(l->stops[0].color));
        } else if (!l->stops.empty()) {
            auto g = gradient_pattern(cairo_pattern_create_linear(l->start.x, l->start.y, l->end.x, l->end.y),
                                      l->spread, l->stops, l->transform, transform, 1.0);
            if (!g) return std::nullopt;
            p = *g;
        }
    } else if (const auto* r = std::get_if<Brush::Radial>(&brush.value)) {
        if (r->stops.size() == 1) {
            p = solid_pattern(straight(r->stops[0].color));
        } else if (!r->stops.empty() && std::isfinite(r->radius) && r->radius > 0) {
            // Pixman's fixed point loses circles as large as the SWF gradient
            // square: the geometry goes in at unit radius, scaled back by the matrix.
            const double k = r->radius;
            auto g = gradient_pattern(
                cairo_pattern_create_radial(r->start.x / k, r->start.y / k, 0, r->end.x / k, r->end.y / k, 1.0),
                r->spread, r->stops, r->transform, transform, k);
            if (!g) return std::nullopt;
            p = *g;
        }
    } else if (const auto* pt = std::get_if<Brush::Pattern>(&brush.value)) {
        // Null here is how `pattern_of` passes on that its transformed copy could not be made.
        if (!pt->pixels) return std::nullopt;
        cairo_surface_t* surf = wrap(*pt->pixels);
        if (!surf) return std::nullopt;
        p = cairo_pattern_create_for_surface(surf);
        // The pattern holds its own reference to the cairo surface, so this drops only ours. The
        // pixels themselves are still borrowed and must outlive the returned paint.
        cairo_surface_destroy(surf);
        cairo_pattern_set_extend(p, extend_of(pt->spread));
        cairo_pattern_set_filter(p, pt->quality == Quality::Bilinear ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
        if (!place(p, shader_matrix(pt->transform, transform))) {
            cairo_pattern_destroy(p);
            return std::nullopt;
        }
        // A non-finite opacity makes the paint invisible instead of refusing it. Solid and
        // gradient paints keep opacity 1, as their alpha is in the colours.
        opacity = std::isfinite(pt->opacity) ? std::clamp(pt->opacity, 0.0f, 1.0f) : 0.0f;
    }
    if (!p) return std::nullopt;
    // Pattern constructors, too, return an error object on failure, and the solid branches have
    // not checked theirs.
    if (cairo_pattern_status(p) != CAIRO_STATUS_SUCCESS) {
        cairo_pattern_destroy(p);
        return std::nullopt;
    }
    return Paint(p, opacity, anti_alias);
}

// ---- coverage masks ----

CoverageMask::CoverageMask(std::uint32_t width, std::uint32_t height)
    : width_(width),
      height_(height),
      stride_(static_cast<std::uint32_t>((std::uint64_t{width} + 3) & ~std::uint64_t{3})),
      bytes_(std::size_t{stride_} * height, 0) {}

// Draws opaque black over the mask's own bytes. With the default operator coverage builds up and
// never shrinks: a half covered pixel over one already at half gives 0.5 + 0.5 * 0.5 = 0.75. A
// transform that can't be inverted leaves the mask as it was.
void CoverageMask::fill_path(const Path& path, bool anti_alias, const Affine& transform) {
    const cairo_matrix_t m = matrix_of(transform);
    if (!invertible(m)) return;
    cairo_surface_t* surf = wrap(*this);
    if (!surf) return;
    cairo_t* cr = cairo_create(surf);
    cairo_set_antialias(cr, anti_alias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_matrix(cr, &m);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    append(cr, path);
    cairo_fill(cr);
    // The context goes first, as it refers to the surface; the flush then makes sure the finished
    // coverage is in `bytes_` before the view is dropped.
    cairo_destroy(cr);
    cairo_surface_flush(surf);
    cairo_surface_destroy(surf);
}

void CoverageMask::intersect(const CoverageMask& other) {
    // Only the overlap is touched; bytes beyond the other mask's width or height keep their
    // values.
    const std::uint32_t w = std::min(width_, other.width_), h = std::min(height_, other.height_);
    for (std::uint32_t y = 0; y < h; ++y) {
        // The two masks may differ in width and so in stride, hence a separate row start for each.
        // Two bytes of 128 multiply to 64.
        std::uint8_t* d = &bytes_[std::size_t{y} * stride_];
        const std::uint8_t* o = &other.bytes_[std::size_t{y} * other.stride_];
        for (std::uint32_t x = 0; x < w; ++x) d[x] = mul_div255(d[x], o[x]);
    }
}

// ---- canvas ----

Canvas::Canvas(Surface& surface) : width_(surface.width()), height_(surface.height()) {
    // If the surface can't be wrapped, `cr_` stays null, and that is what the drawing methods test
    // before doing anything.
    surface_ = wrap(surface);
    if (surface_) cr_ = cairo_create(surface_);
}

Canvas::Canvas(Canvas&& o) noexcept
    : width_(o.width_),
      height_(o.height_),
      surface_(std::exchange(o.surface_, nullptr)),
      cr_(std::exchange(o.cr_, nullptr)) {}

Canvas& Canvas::operator=(Canvas&& o) noexcept {
    if (this != &o) {
        this->~Canvas();
        width_ = o.width_;
        height_ = o.height_;
        surface_ = std::exchange(o.surface_, nullptr);
        cr_ = std::exchange(o.cr_, nullptr);
    }
    return *this;
}

Canvas::~Canvas() {
    // The context refers to the surface and is released before it. The flush completes pending
    // drawing while the pixels are still attached.
    if (cr_) cairo_destroy(cr_);
    if (surface_) {
        cairo_surface_flush(surface_);
        cairo_surface_destroy(surface_);
    }
    cr_ = nullptr;
    surface_ = nullptr;
}

// A context in an error state ignores everything after: start a fresh one.
void Canvas::recover() {
    // Needs a non-null `cr_`, which the callers have checked. Nothing is lost with the old
    // context, because the drawing methods set the state they need on each call and restore it
    // afterwards.
    if (cairo_status(cr_) == CAIRO_STATUS_SUCCESS) return;
    cairo_destroy(cr_);
    cr_ = cairo_create(surface_);
}

void Canvas::flush() {
    if (surface_) cairo_surface_flush(surface_);
}

void Canvas::mark_dirty() {
    if (surface_) cairo_surface_mark_dirty(surface_);
}

namespace {

// Runs `draw` straight onto the target, or, with a mask or a partial opacity,
// into a group over `box` that is then put down through the mask at that opacity.
template <class F>
void through(cairo_t* cr, const Box& box, const CoverageMask* mask, float opacity, F&& draw) {
    // The usual case costs no temporary surface. Opacity arrives already limited to 0..1 by
    // `paint`.
    if (!mask && opacity >= 1.0f) {
        draw();
        return;
    }
    cairo_surface_t* mask_surface = nullptr;
    if (mask) {
        mask_surface = wrap(*mask);
        // Leaving is still simple here: no state has been saved and no clip set. Drawing without
        // the mask would show pixels it is meant to hide.
        if (!mask_surface) return;
    }
    cairo_save(cr);
    // The box is in target pixels, so no transform may apply to the clip rectangle. The clip also
    // bounds the group that follows, which keeps the temporary surface no larger than the box.
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
    cairo_clip(cr);
    cairo_push_group(cr);
    draw();
    if (opacity < 1.0f) {
        cairo_identity_matrix(cr);
        // Multiplies what the group holds by the opacity, so the drawing fades once as a whole: at
        // 0.5 an alpha of 200 becomes about 100.
        cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
        cairo_set_source_rgba(cr, 0, 0, 0, opacity);
        cairo_paint(cr);
    }
    cairo_pop_group_to_source(cr);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    if (mask_surface) {
        // The mask's top-left pixel lies on the target's. Beyond the mask's edges it counts as
        // transparent, so nothing is drawn there.
        cairo_mask_surface(cr, mask_surface, 0, 0);
        cairo_surface_destroy(mask_surface);
    } else {
        cairo_paint(cr);
    }
    // Also removes the clip, which would otherwise limit later drawing to this box.
    cairo_restore(cr);
}

}  // namespace

void Canvas::fill_path(const Path& path, const Paint& paint, FillRule rule, const Affine& transform,
                       const CoverageMask* mask) {
    if (!cr_) return;
    const cairo_matrix_t m = matrix_of(transform);
    if (!invertible(m)) return;
    Box box = mapped_bounds(path.bounds(), m);
    // Work that falls wholly outside the target ends here, before a group is made.
    if (!clip_box(box, width_, height_)) return;
    through(cr_, box, mask, paint.opacity(), [&] {
        // The save and restore pair inside the callback keeps the path's matrix away from the
        // steps `through` takes after it.
        cairo_save(cr_);
        cairo_set_antialias(cr_, paint.anti_alias() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        cairo_set_matrix(cr_, &m);
        // Cairo ties a source to the matrix in force when it is set, so this has to follow the
        // matrix call for the paint to move with the path.
        cairo_set_source(cr_, paint.pattern());
        cairo_set_fill_rule(cr_, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_new_path(cr_);
        append(cr_, path);
        cairo_fill(cr_);
        cairo_restore(cr_);
    });
    recover();
}

void Canvas::stroke(const Path& path, const Paint& paint, const StrokeStyle& style, const CoverageMask* mask) {
    if (!cr_) return;
    // Written as a negation so that NaN is refused along with zero and negative widths.
    if (!(style.width > 0) || !std::isfinite(style.width)) return;
    cairo_matrix_t id;
    cairo_matrix_init_identity(&id);
    // Caps and miters reach at most this far beyond the path's points.
    const double reach =
        style.width / 2.0 * std::max<double>(style.join == Join::Kind::Miter ? style.miter_limit : 1.0, 1.5) + 1.0;
    Box box = mapped_bounds(path.bounds(), id);
    // Width 10 with miter limit 4 widens the box by 5 * 4 + 1 = 21 pixels; with round joins it is
    // 5 * 1.5 + 1 = 8.5. The factor 1.5 covers the corner of a square cap, about 1.41 half widths
    // away.
    box.x0 -= reach, box.y0 -= reach, box.x1 += reach, box.y1 += reach;
    if (!clip_box(box, width_, height_)) return;
    through(cr_, box, mask, paint.opacity(), [&] {
        cairo_save(cr_);
        // Path and line width are both in surface pixels. The paint is set under the identity too,
        // so its placement has to come entirely from the transforms given to `paint`.
        cairo_identity_matrix(cr_);
        cairo_set_antialias(cr_, paint.anti_alias() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        cairo_set_source(cr_, paint.pattern());
        cairo_set_line_width(cr_, style.width);
        cairo_set_line_cap(cr_, style.cap == Cap::Butt    ? CAIRO_LINE_CAP_BUTT
                                : style.cap == Cap::Round ? CAIRO_LINE_CAP_ROUND
                                                          : CAIRO_LINE_CAP_SQUARE);
        cairo_set_line_join(cr_, style.join == Join::Kind::Miter   ? CAIRO_LINE_JOIN_MITER
                                 : style.join == Join::Kind::Round ? CAIRO_LINE_JOIN_ROUND
                                                                   : CAIRO_LINE_JOIN_BEVEL);
        cairo_set_miter_limit(cr_, style.miter_limit);
        cairo_new_path(cr_);
        append(cr_, path);
        cairo_stroke(cr_);
        cairo_restore(cr_);
    });
    recover();
}

void Canvas::draw_pixmap(const Surface& source, std::int32_t dx, std::int32_t dy, float opacity, Mode mode,
                         const CoverageMask* mask) {
    if (!cr_) return;
    cairo_surface_t* src = wrap(source);
    if (!src) return;
    cairo_surface_t* mask_surface = mask ? wrap(*mask) : nullptr;
    // A mask that can't be wrapped cancels the drawing, and the source view must be released on
    // the way out.
    if (mask && !mask_surface) {
        cairo_surface_destroy(src);
        return;
    }
    opacity = std::isfinite(opacity) ? std::clamp(opacity, 0.0f, 1.0f) : 0.0f;
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_new_path(cr_);
    cairo_rectangle(cr_, dx, dy, source.width(), source.height());
    // Keeps the operation, and the group if one is made, to the rectangle the pixmap covers.
    cairo_clip(cr_);
    cairo_set_operator(cr_, operator_of(mode));
    if (mask_surface && opacity < 1.0f) {
        // Opacity and mask together: the faded pixmap as a group first.
        cairo_push_group(cr_);
        // The group starts with the blend mode set above. Inside it the pixmap is only copied
        // faded onto nothing; the mode must act once, when the group meets the target.
        cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
        cairo_set_source_surface(cr_, src, dx, dy);
        // The filter belongs to the source pattern, and setting a source surface makes a new one,
        // so it is set after that call.
        cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
        cairo_paint_with_alpha(cr_, opacity);
        cairo_pop_group_to_source(cr_);
        cairo_set_operator(cr_, operator_of(mode));
    } else {
        cairo_set_source_surface(cr_, src, dx, dy);
        cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
    }
    if (mask_surface) {
        // Masking takes no alpha argument. Opacity is either 1 here or already in the group.
        cairo_mask_surface(cr_, mask_surface, 0, 0);
        cairo_surface_destroy(mask_surface);
    } else {
        cairo_paint_with_alpha(cr_, opacity);
    }
    cairo_restore(cr_);
    cairo_surface_destroy(src);
    recover();
}

void stroke_path(Canvas& canvas, const Path& path, const Brush& brush, Cap cap, Join join,
                 const Affine& paint_transform, float width, float miter_limit, const CoverageMask* mask,
                 bool anti_alias) {
    const auto p = paint(brush, paint_transform, anti_alias);
    if (!p) return;
    Canvas::StrokeStyle style;
    style.width = width;
    style.cap = cap;
    style.join = join.kind;
    // NaN is tested first because max(NaN, 1) would return NaN, which would then spoil the reach
    // computed in `stroke`. A limit of 0.5 is raised to 1.
    style.miter_limit =
        join.kind == Join::Kind::Miter ? (std::isnan(miter_limit) ? 1.0f : std::max(miter_limit, 1.0f)) : 4.0f;
    canvas.stroke(path, *p, style, mask);
}

// ---- paths ----

std::optional<Path> transformed(const Path& path, const Affine& t) {
    // Mapping the control points is enough, since an affine map of a Bézier curve is the curve of
    // the mapped points. With sx = sy = 2, tx = 5 and the rest 0, (3, 4) goes to (11, 8).
    const auto map = [&](Point p) { return Point{t.sx * p.x + t.kx * p.y + t.tx, t.ky * p.x + t.sy * p.y + t.ty}; };
    PathBuilder b;
    for (const Segment s : path.segments()) {
        const auto& p = s.points;
        switch (s.verb) {
            case Verb::Move: b.move_to(map(p[0])); break;
            case Verb::Line: b.line_to(map(p[0])); break;
            case Verb::Quad: b.quad_to(map(p[0]), map(p[1])); break;
            case Verb::Cubic: b.cubic_to(map(p[0]), map(p[1]), map(p[2])); break;
            case Verb::Close: b.close(); break;
        }
    }
    return std::move(b).finish();
}

std::optional<Path> rect_path(float x0, float y0, float x1, float y1) {
    PathBuilder b;
    b.move_to({x0, y0});
    b.line_to({x1, y0});
    b.line_to({x1, y1});
    // The fourth side comes from the close, which also gives a stroke a join at the first corner
    // instead of two caps.
    b.line_to({x0, y1});
    b.close();
    return std::move(b).finish();
}

std::optional<Path> line_path(float x0, float y0, float x1, float y1) {
    PathBuilder b;
    b.move_to({x0, y0});
    // Left open, so a stroke puts caps on both ends; a fill has no area to cover.
    b.line_to({x1, y1});
    return std::move(b).finish();
}

// ---- colour transforms ----

std::array<std::uint8_t, 4> color_transform_pixel(const std::array<std::uint8_t, 4>& px,
                                                  const std::array<float, 4>& mult, const std::array<float, 4>& add) {
    // Stored colour is multiplied by alpha, so it is divided out, transformed, and multiplied by
    // the new alpha. With multipliers 1 and an alpha add of 0.25, red 64 at alpha 128 is straight
    // red 0.5; alpha becomes 192 and red 96.
    const float a = static_cast<float>(px[3]) / 255.0f;
    const float inv = a > 0.0f ? 1.0f / a : 0.0f;
    const float a2 = std::clamp(a * mult[3] + add[3], 0.0f, 1.0f);
    std::array<std::uint8_t, 4> out{};
    for (int c = 0; c < 3; ++c) {
        // A colour byte larger than its alpha counts as full intensity. A fully transparent pixel
        // has no colour to recover and starts from black, so only the adds can make it visible.
        const float u = a > 0.0f ? std::min(static_cast<float>(px[c]) / 255.0f * inv, 1.0f) : 0.0f;
        const float v = std::clamp(u * mult[c] + add[c], 0.0f, 1.0f);
        out[c] = static_cast<std::uint8_t>(std::clamp(v * a2 * 255.0f + 0.5f, 0.0f, 255.0f));
    }
    out[3] = static_cast<std::uint8_t>(std::clamp(a2 * 255.0f + 0.5f, 0.0f, 255.0f));
    return out;
}

std::optional<Surface> color_transformed(const Surface& surface, const std::array<float, 4>& mult,
                                         const std::array<float, 4>& add) {
    auto out = Surface::from_bytes(surface.width(), surface.height(), surface.data());
    if (!out) return std::nullopt;
    // The rule of color_transform_pixel without branches, so that the
    // compiler can take several pixels a step.
    std::uint8_t* d = out->data().data();
    // Rows have no padding, so the surface can be treated as one run of four-byte pixels.
    const std::size_t n = out->data().size() / 4;
    const float m0 = mult[0], m1 = mult[1], m2 = mult[2], m3 = mult[3];
    const float a0 = add[0], a1 = add[1], a2 = add[2], a3 = add[3];
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t* p = d + 4 * i;
        const float a = static_cast<float>(p[3]) / 255.0f;
        // A zero inverse makes the three straight channels 0 for a transparent pixel, the same
        // result the explicit alpha test gives in `color_transform_pixel`.
        const float inv = a > 0.0f ? 1.0f / a : 0.0f;
        const float na = std::min(std::max(a * m3 + a3, 0.0f), 1.0f);
        const float u0 = std::min(static_cast<float>(p[0]) / 255.0f * inv, 1.0f);
        const float u1 = std::min(static_cast<float>(p[1]) / 255.0f * inv, 1.0f);
        const float u2 = std::min(static_cast<float>(p[2]) / 255.0f * inv, 1.0f);
        const float c0 = std::min(std::max(u0 * m0 + a0, 0.0f), 1.0f);
        const float c1 = std::min(std::max(u1 * m1 + a1, 0.0f), 1.0f);
        const float c2 = std::min(std::max(u2 * m2 + a2, 0.0f), 1.0f);
        // Writing in place works because the old alpha and colours were read into locals above.
        // Adding 0.5 before the cast rounds to nearest, as the cast alone would cut off the
        // fraction.
        p[0] = static_cast<std::uint8_t>(std::min(std::max(c0 * na * 255.0f + 0.5f, 0.0f), 255.0f));
        p[1] = static_cast<std::uint8_t>(std::min(std::max(c1 * na * 255.0f + 0.5f, 0.0f), 255.0f));
        p[2] = static_cast<std::uint8_t>(std::min(std::max(c2 * na * 255.0f + 0.5f, 0.0f), 255.0f));
        p[3] = static_cast<std::uint8_t>(std::min(std::max(na * 255.0f + 0.5f, 0.0f), 255.0f));
    }
    return out;
}

}  // namespace pennon_render_software::raster
