// Masks, alpha masks and blend groups of the SDraw handler.
#include <algorithm>
#include <cmath>

#include "base/panic.hpp"
#include "render/software/backend/stages.hpp"
#include "render/software/path/shape_data.hpp"
#include "render/software/strip/manual_blend.hpp"
#include "render/software/strip/sdraw.hpp"

namespace pennon_render_software::strata {

namespace pr = pennon_render;
namespace sc = strata_common;
using sc::curve::PathElKind;
using sc::curve::Point;

namespace {

// Extremes of one coordinate of a quadratic or cubic over (0, 1), into lo/hi.
void quad_extreme(double p0, double p1, double p2, double& lo, double& hi) {
    // A zero denominator means the coordinate moves evenly along the curve, so it has no turning
    // point and the end points, which path_bounds adds itself, already bound it.
    const double den = p0 - 2 * p1 + p2;
    if (den == 0) return;
    const double t = (p0 - p1) / den;
    // Written as a negated test so that a NaN parameter is turned away too. For p0 = 0, p1 = 10,
    // p2 = 0: den = -20, t = 0.5 and v = 5, half the height of the control point.
    if (!(t > 0 && t < 1)) return;
    const double u = 1 - t;
    const double v = u * u * p0 + 2 * u * t * p1 + t * t * p2;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
}

// Finds where the derivative is zero and widens lo/hi by the curve's value there. It never shrinks
// them, so the caller must have added the end points first.
void cubic_extreme(double p0, double p1, double p2, double p3, double& lo, double& hi) {
    // Derivative: a t^2 + b t + c.
    const double a = -p0 + 3 * p1 - 3 * p2 + p3, b = 2 * (p0 - 2 * p1 + p2), c = p1 - p0;
    // These coefficients are a third of the true derivative, which leaves its roots unchanged.
    // There are at most two.
    double ts[2];
    int n = 0;
    // With a vanishing square term the quadratic formula would divide by almost zero, so the
    // equation is solved as a linear one. If b is zero as well, the derivative is constant and
    // there is no turn to find.
    if (std::fabs(a) < 1e-12) {
        if (b != 0) ts[n++] = -c / b;
    } else {
        const double disc = b * b - 4 * a * c;
        // A negative discriminant means no real root: the coordinate runs one way between its ends
        // and n stays 0.
        if (disc >= 0) {
            const double r = std::sqrt(disc);
            ts[n++] = (-b + r) / (2 * a);
            ts[n++] = (-b - r) / (2 * a);
        }
    }
    for (int i = 0; i < n; ++i) {
        const double t = ts[i];
        if (!(t > 0 && t < 1)) continue;
        const double u = 1 - t;
        const double v = u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
}

// Union of the segments' bounds, curves by their exact extremes; (0, 0, 0, 0) without segments.
std::array<double, 4> path_bounds(std::span<const PathEl> path) {
    // Tells an empty box from one at the origin. Without it the zero start values would be merged
    // in, and a path spanning 100 to 200 would report 0 to 200.
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Point cur{}, start{};
    auto add = [&](Point p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    };
    // The first segment sets the box to its start point, later ones only extend it. Since this
    // runs from segments and not from MoveTo, a stray move leaves the bounds alone.
    auto begin_segment = [&] {
        if (!any) {
            any = true;
            x0 = x1 = cur.x;
            y0 = y1 = cur.y;
        } else {
            add(cur);
        }
    };
    for (const PathEl& el : path) {
        switch (el.kind) {
            case PathElKind::MoveTo: cur = start = el.p[0]; break;
            case PathElKind::LineTo:
                begin_segment();
                add(el.p[0]);
                cur = el.p[0];
                break;
            case PathElKind::QuadTo:
                begin_segment();
                add(el.p[1]);
                quad_extreme(cur.x, el.p[0].x, el.p[1].x, x0, x1);
                quad_extreme(cur.y, el.p[0].y, el.p[1].y, y0, y1);
                cur = el.p[1];
                break;
            case PathElKind::CurveTo:
                begin_segment();
                add(el.p[2]);
                cubic_extreme(cur.x, el.p[0].x, el.p[1].x, el.p[2].x, x0, x1);
                cubic_extreme(cur.y, el.p[0].y, el.p[1].y, el.p[2].y, y0, y1);
                cur = el.p[2];
                break;
            case PathElKind::ClosePath:
                // Closing draws an edge back to the subpath's start, which counts as a segment
                // only if the pen is elsewhere. A MoveTo followed directly by ClosePath therefore
                // adds nothing.
                if (!(cur == start)) {
                    begin_segment();
                    add(start);
                }
                cur = start;
                break;
        }
    }
    return {x0, y0, x1, y1};
}

// True if the colour transform forces red, green and blue to 0 whatever the source colour is.
// Alpha is left free, and gradients pass as well as solid fills; a shape with a bitmap item does
// not.
bool is_black_shape(const pr::Command& c) {
    const auto* s = std::get_if<pr::cmd::RenderShape>(&c);
    if (!s) return false;
    const ShapeData* data = shape_data_of(s->shape);
    if (!data) return false;
    const swf::ColorTransform& ct = s->transform.color_transform;
    if (ct.r_multiply.get() != 0 || ct.g_multiply.get() != 0 || ct.b_multiply.get() != 0 || ct.r_add != 0 ||
        ct.g_add != 0 || ct.b_add != 0)
        return false;
    return std::ranges::none_of(data->items, [](const Item& i) { return i.source().bitmap() != nullptr; });
}

// The mask outline's list, kept with its capacity from one mask to the next.
thread_local std::vector<PathEl> SPARE_MASK_PATH;
// Counts elements, not bytes: 16384 for either list. A larger buffer is left to its owner to free,
// so one huge mask does not pin its memory to the thread.
constexpr std::size_t KEPT_MASK_ELEMENTS = 1u << 14;

// Keeps the buffer only if it is larger than the spare one. push_mask moves the spare out, so
// normally the spare has no capacity at this point and a used buffer within the limit goes back.
void give_back(std::vector<PathEl>&& path) {
    if (path.capacity() > KEPT_MASK_ELEMENTS || path.capacity() <= SPARE_MASK_PATH.capacity()) return;
    path.clear();
    SPARE_MASK_PATH = std::move(path);
}

// The same for the list of the outline's parts.
thread_local std::vector<sc::ClipPart> SPARE_MASK_PARTS;

void give_back(std::vector<sc::ClipPart>&& parts) {
    if (parts.capacity() > KEPT_MASK_ELEMENTS || parts.capacity() <= SPARE_MASK_PARTS.capacity()) return;
    parts.clear();
    SPARE_MASK_PARTS = std::move(parts);
}

}  // namespace

// An empty list counts as black, so blend walks it without opening a layer.
bool all_black_commands(const pr::CommandList& commands) {
    return std::ranges::all_of(commands.commands(), is_black_shape);
}

// Starts gathering an outline, unless another mask is being gathered or skipped; then just the
// nesting depth grows. Once activate_mask has set the kind back to Off, a mask pushed within the
// masked content starts its own outline and is nested through clip_rects instead.
void SDraw::push_mask() {
    close_run();
    if (mask_depth > 0 || mask.kind != MaskKind::Off) {
        ++mask_depth;
        return;
    }
    mask.kind = MaskKind::Collecting;
    mask.path = std::move(SPARE_MASK_PATH);
    mask.path.clear();
    mask.parts = std::move(SPARE_MASK_PARTS);
    mask.parts.clear();
}

void SDraw::activate_mask() {
    close_run();
    if (mask_depth > 0) {
        // The first activation inside a mask's own content sets the outer outline aside in
        // saved_mask and switches to Skipping. Further ones only count, since a second save would
        // overwrite the outline with the skipping state.
        if (inner_masks == 0) {
            if (mask.kind == MaskKind::Collecting) saved_mask = std::move(mask);
            mask = MaskState{MaskKind::Skipping, {}, {}};
        }
        ++inner_masks;
        return;
    }
    const bool collecting = mask.kind == MaskKind::Collecting;
    mask.kind = MaskKind::Off;
    if (!collecting) return;
    stages::Scope timer(stages::Stage::Layers);
    // Path and parts are moved to locals, which leaves the mask state empty for a following
    // push_mask and lets both buffers be handed back below.
    std::vector<PathEl> path = std::move(mask.path);
    mask.path = {};
    ctx.transform = Affine::identity();
    ctx.fill_rule = sc::FillRule::NonZero;
    std::vector<sc::ClipPart> parts = std::move(mask.parts);
    mask.parts = {};
    ctx.dispatcher->push_clip_parts(path, parts, Affine::identity(), ctx.aliasing_threshold);
    give_back(std::move(parts));
    // The bounds must be read before the path is given back. They are kept in clip_rects for
    // visible(), already cut to the enclosing entry, so the last entry alone describes the
    // nesting.
    auto r = path_bounds(path);
    if (!clip_rects.empty()) {
        const auto& last = clip_rects.back();
        // fmax/fmin take the other value for NaN: the last entry's.
        r[0] = std::fmax(r[0], last[0]);
        r[1] = std::fmax(r[1], last[1]);
        r[2] = std::fmin(r[2], last[2]);
        r[3] = std::fmin(r[3], last[3]);
        // Disjoint boxes would come out inverted. An outline from 100 to 200 inside a clip from 0
        // to 50 gives left 100 and right 50; right is raised to 100, an empty width.
        r[2] = std::max(r[2], r[0]);
        r[3] = std::max(r[3], r[1]);
    }
    clip_rects.push_back(r);
    ++open_layers;
    give_back(std::move(path));
    timer.end(0);
}

void SDraw::deactivate_mask() {
    close_run();
    if (mask_depth > 0) {
        // The count is taken before the decrement, so the saved outline returns when the last
        // inner activation ends, and gathering goes on where it stopped.
        const std::uint32_t before = inner_masks;
        if (inner_masks > 0) --inner_masks;
        if (before <= 1 && saved_mask) {
            mask = std::move(*saved_mask);
            mask.kind = MaskKind::Collecting;
            saved_mask.reset();
        }
        return;
    }
    // Moves an active mask to Skipping, the state pop_mask requires before it takes the clip away.
    if (mask.kind == MaskKind::Off) mask.kind = MaskKind::Skipping;
}

void SDraw::pop_mask() {
    close_run();
    if (mask_depth > 0) {
        --mask_depth;
        // Leaving the outermost nested mask clears the inner count and restores an outline still
        // set aside, for the case where no deactivation brought it back.
        if (mask_depth == 0) {
            inner_masks = 0;
            if (saved_mask) {
                mask = std::move(*saved_mask);
                mask.kind = MaskKind::Collecting;
                saved_mask.reset();
            }
        }
        return;
    }
    if (mask.kind != MaskKind::Skipping) return;
    if (!clip_rects.empty()) {
        clip_rects.pop_back();
        stages::Scope timer(stages::Stage::Layers);
        ctx.dispatcher->pop_clip_path();
        if (open_layers > 0) --open_layers;
    }
    mask.kind = MaskKind::Off;
}

// Draws the mask into a context of its own with the target's size, turns the picture's alpha into
// a coverage mask, then draws the maskee through a layer carrying it.
void SDraw::render_alpha_mask(pr::CommandList maskee, pr::CommandList mask_list) {
    close_run();
    const std::uint16_t w = ctx.width, h = ctx.height;
    stages::Scope timer(stages::Stage::Layers);
    strata_cpu::Mask alpha;
    {
        // The block ends the life of the inner handler and its picture before the maskee is drawn,
        // so the two are not held in memory together; only the one-byte-per-pixel mask outlives
        // it.
        SDraw inner = SDraw::nested(
            *this, strata_cpu::RenderContext::new_with(w, h, refs.settings.threads, refs.settings.level), false);
        std::move(mask_list).execute(inner);
        inner.close_run();
        std::shared_ptr<sc::Pixmap> picture;
        {
            stages::Scope raster(stages::Stage::Rasterize);
            picture = rasterize_picture(inner.ctx);
            raster.end(std::uint64_t{w} * h);
        }
        auto m = std::make_shared<sc::MaskRepr>();
        m->width = w;
        m->height = h;
        m->data.resize(picture->buf.size());
        // Alpha sits in the top byte of a pixel: 0x80402010 gives a coverage of 0x80, or 128.
        for (std::size_t i = 0; i < picture->buf.size(); ++i)
            m->data[i] = static_cast<std::uint8_t>(picture->buf[i] >> 24);
        alpha = std::move(m);
    }
    ctx.transform = Affine::identity();
    ctx.push_layer(std::nullopt, std::move(alpha));
    // Counting the layer keeps blends inside the maskee off the manual_blend path, which requires
    // that no layer is open.
    ++open_layers;
    std::move(maskee).execute(*this);
    close_run();
    --open_layers;
    pop_ctx_layer();
    timer.end(std::uint64_t{w} * h);
}

// Picks the cheapest way to draw a blended group. The order of the tests matters: markers come
// first because they carry instructions for the run and the strip, not a blend to draw.
void SDraw::blend(pr::CommandList commands, pr::RenderBlendMode mode, swf::Rectangle<swf::Twips> bounds) {
    if (is_marker(commands, mode, bounds, RUN_BREAK)) {
        close_run();
        return;
    }
    if (is_marker(commands, mode, bounds, PART_HEAD)) {
        if (strip_class == 0) strip_class = 1;
        return;
    }
    if (mode.is_shader()) {
        warn("Pixel Bender blend shaders");
        mode.shader.reset();
        walk(std::move(commands));
        return;
    }
    const pr::BlendMode m = mode.builtin;
    // Multiply and Darken with a black source both yield black, the same as Normal, so such a
    // group needs no layer and the current run is not closed here.
    if (m == pr::BlendMode::Normal ||
        ((m == pr::BlendMode::Multiply || m == pr::BlendMode::Darken) && all_black_commands(commands))) {
        walk(std::move(commands));
        return;
    }
    close_run();
    const bool alpha_or_erase = m == pr::BlendMode::Alpha || m == pr::BlendMode::Erase;
    // Alpha and Erase act on the destination's alpha; with a target that is not transparent the
    // whole group is dropped.
    if (alpha_or_erase && !transparent_target) return;
    const bool manual =
        alpha_or_erase || ((m == pr::BlendMode::Screen || m == pr::BlendMode::Add) && raster::is_manual_blend());
    // Manual blending needs the bare target: with a layer open or a mask in progress, the group
    // goes on to the layer paths below.
    if (manual && open_layers == 0 && mask.kind == MaskKind::Off) {
        manual_blend(std::move(commands), m);
        return;
    }
    if (mask.kind == MaskKind::Off &&
        std::ranges::any_of(commands.commands(), [](const pr::Command& c) { return has_alpha_or_erase(c); })) {
        manual_layer(std::move(commands), m, bounds);
        return;
    }
    blend_layer_group(std::move(commands), m);
}

// The layer is counted before the walk, so nested blends see it, and the run is closed before the
// pop, while this layer is still the open one.
void SDraw::blend_layer_group(pr::CommandList commands, pr::BlendMode mode) {
    stages::Scope timer(stages::Stage::Layers);
    ctx.transform = Affine::identity();
    ctx.push_layer(blend_layer(mode));
    ++open_layers;
    walk(std::move(commands));
    close_run();
    --open_layers;
    pop_ctx_layer();
    timer.end(0);
}

}  // namespace pennon_render_software::strata
