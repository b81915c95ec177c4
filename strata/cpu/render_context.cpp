/*
 * Turns drawing calls into commands for a dispatcher, which holds the recording until rasterize
 * draws it or into_rows detaches it. Fills, strokes and replays encode the current paint first;
 * gradients and images go into `paints` and the command carries just the index, so entries must
 * keep their places while a recording lives. Opening a layer pushes onto both the dispatcher and
 * the root transform stack, and both output calls panic while the dispatcher still has layers.
 * Contexts without open layers leave their dispatcher and emptied lists in a small per-thread
 * store, where new_with looks first.
 */
#include "strata/cpu/render_context.hpp"

#include <cmath>
#include <iterator>

#include "base/panic.hpp"

namespace strata_cpu {

namespace sc = strata_common;
using sc::curve::Affine;

namespace {
// The emptied lists of dropped contexts, per thread: a new context per frame
// then grows nothing once warm.
struct Spare {
    std::unique_ptr<Dispatcher> dispatcher;
    // new_with reuses a spare only for an equal level, because ready() is told the new size and
    // nothing else.
    Level level = Level::Fallback;
    std::vector<EncodedPaint> paints;
    std::vector<Affine> root_transforms;
    sc::curve::BezPath temp_path;
};
constexpr std::size_t MAX_SPARES = 2;
// A bool has no destructor, so it stays readable after this thread's Spares is destroyed; a
// context dying later in thread exit sees it and keeps nothing.
thread_local bool SPARES_GONE = false;
struct Spares {
    std::vector<Spare> list;
    // With the room reserved, the push_back in ~RenderContext never reallocates, since it runs
    // only below MAX_SPARES.
    Spares() { list.reserve(MAX_SPARES); }
    ~Spares() { SPARES_GONE = true; }
};
Spares* spares() {
    if (SPARES_GONE) return nullptr;  // the thread is ending
    thread_local Spares s;
    return &s;
}
}  // namespace

// A moved-from context has a null dispatcher and returns at once. empty_out() is tried last, when
// a free place is certain, and a false result means the dispatcher is destroyed with the context.
RenderContext::~RenderContext() {
    if (!dispatcher || dispatcher->has_layers()) return;
    Spares* s = spares();
    if (!s || s->list.size() >= MAX_SPARES || !dispatcher->empty_out()) return;
    paints.clear();
    root_transforms.clear();
    temp_path.clear();
    s->list.push_back(Spare{std::move(dispatcher), settings.level, std::move(paints), std::move(root_transforms),
                            std::move(temp_path)});
}

RenderContext RenderContext::new_with(std::uint16_t width, std::uint16_t height, std::uint16_t threads, Level level) {
    // Sizes round up to tiles within 16 bits.
    width = std::min<std::uint16_t>(width, 65532);
    // 65532 is the largest multiple of 4 in 16 bits: 65533 rounded up to one would be 65536, which
    // wraps to 0.
    height = std::min<std::uint16_t>(height, 65532);
    RenderContext ctx;
    if (Spares* s = spares()) {
        // Newest first, so the most recently dropped match is taken.
        for (auto it = s->list.rbegin(); it != s->list.rend(); ++it) {
            if (it->level != level) continue;
            it->dispatcher->ready(width, height);
            ctx.dispatcher = std::move(it->dispatcher);
            ctx.paints = std::move(it->paints);
            ctx.root_transforms = std::move(it->root_transforms);
            ctx.temp_path = std::move(it->temp_path);
            // A reverse iterator's base() lies one past its element, hence the step: for the last
            // element, next(it).base() is end() - 1. The erase invalidates `it`, so the loop must
            // stop here.
            s->list.erase(std::next(it).base());
            break;
        }
    }
    if (!ctx.dispatcher) ctx.dispatcher = std::make_unique<SingleThreadedDispatcher>(width, height, level);
    // The bottom entry root() relies on; a reused stack arrives cleared, and pop_layer never
    // removes this one.
    ctx.root_transforms.push_back(Affine::identity());
    ctx.settings = {threads, level};
    ctx.width = width;
    ctx.height = height;
    return ctx;
}

const Affine& RenderContext::root() const {
    if (root_transforms.empty()) pennon::panic("root transform stack should never be empty");
    return root_transforms.back();
}

Affine RenderContext::effective_transform() const { return root().then_after(transform); }

// Runs `draw` directly, or inside a layer carrying the filter. The filter stays set meanwhile, so
// `draw` has to go to the dispatcher itself: calling fill_path there would open a second filter
// layer.
template <class Draw>
void RenderContext::with_filter(Draw&& draw) {
    if (!filter) {
        draw();
        return;
    }
    push_layer(std::nullopt, nullptr, filter);
    draw();
    pop_layer();
}

void RenderContext::fill_path(std::span<const PathEl> path) {
    with_filter([&] {
        const Paint p = encode_current_paint();
        dispatcher->fill_path(path, fill_rule, effective_transform(), p, blend_mode, aliasing_threshold, mask);
    });
}

void RenderContext::fill_rect(double x0, double y0, double x1, double y1) {
    with_filter([&] {
        const Paint p = encode_current_paint();
        const Affine e = effective_transform();
        constexpr double tol = 0.000244140625;
        // Without rotation or skew (within 2^-12) the image of the rectangle is its corners'
        // bounding box. A quarter turn fails this test and takes the path route, as does an
        // aliasing threshold, which fill_rect_fast has no parameter for.
        if (std::fabs(e.c[1]) <= tol && std::fabs(e.c[2]) <= tol && !aliasing_threshold) {
            const sc::curve::Point pts[4] = {e.apply({x0, y0}), e.apply({x1, y0}), e.apply({x1, y1}),
                                             e.apply({x0, y1})};
            // Min and max over the corners put mirrored edges in order: x from 1 to 3 scaled by -2
            // gives -2 and -6, stored as -6 to -2.
            double bx0 = pts[0].x, bx1 = pts[0].x, by0 = pts[0].y, by1 = pts[0].y;
            for (const auto& q : pts) {
                bx0 = std::fmin(bx0, q.x);
                bx1 = std::fmax(bx1, q.x);
                by0 = std::fmin(by0, q.y);
                by1 = std::fmax(by1, q.y);
            }
            dispatcher->fill_rect_fast(bx0, by0, bx1, by1, p, blend_mode, mask);
            return;
        }
        temp_path.clear();
        temp_path.move_to({x0, y0});
        temp_path.line_to({x1, y0});
        temp_path.line_to({x1, y1});
        temp_path.line_to({x0, y1});
        temp_path.close_path();
        dispatcher->fill_path(temp_path.elements(), fill_rule, e, p, blend_mode, aliasing_threshold, mask);
    });
}

void RenderContext::stroke_path(std::span<const PathEl> path) {
    const Paint p = encode_current_paint();
    dispatcher->stroke_path(path, stroke, effective_transform(), p, blend_mode, aliasing_threshold, mask);
}

void RenderContext::push_layer(std::optional<BlendMode> blend, Mask layer_mask, filter::Filter layer_filter) {
    if (layer_mask && (layer_mask->width != width || layer_mask->height != height)) layer_mask = nullptr;
    const Affine layer_transform = effective_transform();
    // The copy keeps coordinates unchanged inside the layer and gives pop_layer an entry to
    // remove. root() refers into this same vector, which push_back permits even when it
    // reallocates.
    root_transforms.push_back(root());
    dispatcher->push_layer(std::nullopt, fill_rule, layer_transform, blend.value_or(BlendMode{}), 1.0f,
                           aliasing_threshold, std::move(layer_mask), std::move(layer_filter));
}

void RenderContext::pop_layer() {
    dispatcher->pop_layer();
    if (root_transforms.size() > 1) root_transforms.pop_back();
}

// The strips go out as they are, with no transform; the transforms still affect a gradient or
// image paint.
void RenderContext::replay_strips(std::span<const Strip> strips, std::span<const std::uint8_t> alphas) {
    const Paint p = encode_current_paint();
    dispatcher->replay(strips, alphas, p, blend_mode, mask);
}

Paint RenderContext::encode_current_paint() {
    if (const auto* c = std::get_if<std::array<float, 4>>(&paint)) return sc::PremulColor::from_straight(*c);
    const Affine pt = root().then_after(transform).then_after(paint_transform);
    if (const auto* g = std::get_if<GradientPaint>(&paint)) {
        // A kept ramp skips both stop validation and ramp building; the gradient's own stops are
        // then not read here for a degenerate geometry either.
        if (kept_ramp) {
            if (degenerate(g->geometry)) return sc::PremulColor::from_straight(kept_ramp->first);
            return sc::IndexedPaint{encode_geometry(g->geometry, g->gradient, kept_ramp, paints, pt)};
        }
        if (auto solid = sc::validate_stops(g->gradient)) return *solid;
        if (degenerate(g->geometry)) return sc::PremulColor::from_straight(g->gradient.stops.front().color);
        auto ramp = std::make_shared<const sc::GradientRamp>(sc::GradientRamp::of_valid(g->gradient));
        return sc::IndexedPaint{encode_geometry(g->geometry, g->gradient, std::move(ramp), paints, pt)};
    }
    const auto& img = std::get<ImagePaint>(paint);
    if (img.opacity != 1.0f) pennon::panic("not implemented: Applying opacity to image commands");
    constexpr float tol = 0.000244140625f;
    auto near = [&](double v, double to) { return std::fabs(static_cast<float>(v - to)) <= tol; };
    // An unscaled shift by whole pixels lands on texels, so Medium drops to Low: a shift of 5
    // qualifies, 5.5 does not.
    const bool aligned = near(pt.c[0], 1) && near(pt.c[3], 1) && near(pt.c[1], 0) && near(pt.c[2], 0) &&
                         near(pt.c[4], std::floor(pt.c[4])) && near(pt.c[5], std::floor(pt.c[5]));
    sc::EncodedImage e;
    e.source = img.source;
    e.sampler = {img.x_extend, img.y_extend,
                 img.quality == sc::ImageQuality::Medium && aligned ? sc::ImageQuality::Low : img.quality, 1.0f};
    bool transparent = true;
    if (const auto* pm = std::get_if<std::shared_ptr<const Pixmap>>(&img.source))
        transparent = (*pm)->may_have_transparency;
    else transparent = std::get<sc::OpaqueImage>(img.source).may_have_transparency;
    if (!transparent && tint) {
        // Alpha that an opaque texel ends up with: mult 0.5 and add 0.25 give 0.75, so the image
        // must count as transparent.
        const float a = tint->texel ? tint->texel->mult[3] + tint->texel->add[3] : tint->color[3];
        transparent = a < 1.0f;
    }
    e.may_have_transparency = transparent;
    // Inverted to lead from target pixels back to the image. The advances are its columns: under a
    // 2x scale one pixel to the right moves half a texel.
    e.transform = to_paint_affine(pt).inverse();
    e.x_advance = {e.transform.a, e.transform.b};
    e.y_advance = {e.transform.c, e.transform.d};
    e.tint = tint;
    const std::size_t idx = paints.size();
    if (idx > 0xffffffffu) pennon::panic("exceeded the maximum number of paints");
    paints.emplace_back(std::move(e));
    return sc::IndexedPaint{static_cast<std::uint32_t>(idx)};
}

void RenderContext::rasterize(std::span<std::uint8_t> pixels, const ImageRegistry& images) {
    if (dispatcher->has_layers()) pennon::panic("some layers haven't been popped yet");
    dispatcher->rasterize(region::Target{pixels, width, height}, width, height, RasterOptions{}, paints, images);
}

Rows RenderContext::into_rows(const ImageRegistry& images) && {
    if (dispatcher->has_layers()) pennon::panic("some layers haven't been popped yet");
    // Rows must own what it reads later, so the caller's map is copied while the paints are moved
    // out.
    ImageRegistry copy;
    copy.map = images.map;
    return dispatcher->into_rows(width, height, RasterOptions{}, std::move(paints), std::move(copy));
}

}  // namespace strata_cpu
