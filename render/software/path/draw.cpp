/*
 * Draws shapes, bitmaps, rectangles and hairlines into the topmost pixel layer and steps that
 * layer through its mask phases. While the phase is Drawing, paint goes through the top mask;
 * while it is Building, fills and bitmap rectangles add coverage to a new mask instead; while it
 * is Skipping, they are ignored. A mask therefore needs its calls in the order push, activate,
 * deactivate, pop, with the mask's shapes after the push and the masked content after the
 * activation. Matrices are turned into layer pixels by taking off the layer's origin, so the same
 * commands work in a layer of any position.
 */
#include "render/software/path/draw.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "base/log.hpp"
#include "base/panic.hpp"
#include "base/switches.hpp"
#include "render/software/backend/stages.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"
#include "render/software/path/shape_data.hpp"
#include "render/software/strip/sdraw.hpp"
#include "swf/value_types.hpp"

namespace pennon_render_software::raster {

namespace pr = pennon_render;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kDrawLog = "pennon_render_software::raster";

// ky is passed ahead of kx; exchanging them would mirror the skew.
strata::Affine strata_affine(const Affine& a) {
    return strata::Affine{{static_cast<double>(a.sx), static_cast<double>(a.ky), static_cast<double>(a.kx),
                           static_cast<double>(a.sy), static_cast<double>(a.tx), static_cast<double>(a.ty)}};
}

// Pixels of the layer under the rectangle's bounding box through the transform.
std::uint64_t pixels_under(const Layer& layer, const Affine& t, const Rect& r) {
    return strata::pixels(layer.surface.width(), layer.surface.height(), strata_affine(t),
                          {r.left, r.top, r.right, r.bottom});
}

// ~b is the largest value that can still be added to b, so a sum that would wrap stays at the
// maximum instead.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return a > ~b ? ~std::uint64_t{0} : a + b; }

}  // namespace

bool sw_trace() { return pennon::read_switch("PENNON_SW_TRACE") != nullptr; }

// Whole seconds and the rest are converted apart, and fractions of a microsecond are dropped:
// 1500000999 ns gives 1000000 + 500000. An item faster than a microsecond adds a count but no
// time.
std::uint64_t micros_between(Clock::time_point from, Clock::time_point to) {
    if (to <= from) return 0;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count();
    return static_cast<std::uint64_t>(ns / 1'000'000'000) * 1'000'000 +
           static_cast<std::uint64_t>(ns % 1'000'000'000) / 1000;
}

// The cross terms go in as c, then b. A tx of 50 twips is 2.5 pixels, which becomes 0.5 in a layer
// whose origin x is 2.
Affine draw_transform(const pr::Matrix& m, std::int32_t origin_x, std::int32_t origin_y) {
    const float tx = static_cast<float>(m.tx.to_pixels()) - static_cast<float>(origin_x);
    const float ty = static_cast<float>(m.ty.to_pixels()) - static_cast<float>(origin_y);
    return Affine{m.a, m.c, m.b, m.d, tx, ty};
}

// The set and the tally are kept as pointers, so both must outlive this object. The base layer
// gets origin (0, 0), which makes its pixels the target's own coordinates.
Draw::Draw(Surface target, std::set<std::string>& warned_set, DrawTally* t, bool aa)
    : warned(&warned_set), tally(t), anti_alias(aa) {
    layers.emplace_back(std::move(target));
}

// Callable only on an object being given up, since the base layer's surface is moved out. The
// canvas has to go first, while the surface it draws on is still in place.
Surface Draw::finish() && {
    if (layers.empty()) pennon::panic("A layer");
    layers.erase(layers.begin() + 1, layers.end());
    Layer& base = layers.front();
    base.canvas = Canvas();  // lets go of cairo's hold on the pixels
    return std::move(base.surface);
}

// The reference points into the layer vector, so pushing or popping a layer can leave it dangling.
// Ask again after running nested commands.
Layer& Draw::top() {
    if (layers.empty()) pennon::panic("A layer");
    return layers.back();
}

void Draw::warn_once(std::set<std::string>& warned, std::string_view name) {
    if (warned.emplace(name).second)
        PENNON_WARN(kDrawLog, "The software renderer doesn't support {}; drawing without", name);
}

void Draw::render_stage3d(pr::BitmapHandle, const pr::Transform&) { warn_once(*warned, "Stage3D"); }

// False means only that no paint could be made. Skipping and Building count as success, and
// Building ignores both the brush and the fill rule.
bool Draw::fill_or_build(const Path& path, const Brush& brush, FillRule rule, const Affine& transform) {
    Layer& layer = top();
    if (std::holds_alternative<Skipping>(layer.phase)) return true;
    if (auto* b = std::get_if<Building>(&layer.phase)) {
        b->mask.fill_path(path, anti_alias, transform);
        return true;
    }
    const auto p = paint(brush, IDENTITY, anti_alias);
    if (!p) return false;
    layer.canvas_of().fill_path(path, *p, rule, transform, layer.top_mask());
    return true;
}

// Panics on a handle that isn't a software shape, even while skipping. Items are drawn in their
// stored order, each over the ones before it.
void Draw::render_shape(pr::ShapeHandle handle, const pr::Transform& transform) {
    const ShapeData* shape = shape_data_of(handle);
    if (!shape) pennon::panic("Shape handle must be a software shape");
    stages::Scope timer(stages::Stage::Shapes);
    Layer& layer = top();
    const pr::Matrix& m = transform.matrix;
    const Affine d = draw_transform(m, layer.origin[0], layer.origin[1]);

    if (std::holds_alternative<Skipping>(layer.phase)) {
        timer.end(0);
        return;
    }
    if (auto* b = std::get_if<Building>(&layer.phase)) {
        // Strokes add nothing to a mask, and fills always cover as non-zero.
        for (const Item& item : shape->items)
            if (const Item::Fill* f = item.fill()) b->mask.fill_path(f->path, anti_alias, d);
        timer.end(0);
        return;
    }

    // Read once, so that the whole shape is either measured or not, even if the switch changes
    // meanwhile.
    const bool stats = stages::ON.load(std::memory_order_relaxed);
    std::uint64_t pixel_sum = 0;
    std::optional<std::array<float, 4>> factors;
    DrawTally sums;
    bool said = false;
    const CoverageMask* mask = layer.top_mask();
    Canvas& canvas = layer.canvas_of();
    for (const Item& item : shape->items) {
        if (stats) pixel_sum = saturating_add(pixel_sum, pixels_under(layer, d, item.bounds()));
        const auto start = tally ? Clock::now() : Clock::time_point{};
        if (const Item::Stroke* s = item.stroke()) {
            // The outline is mapped to layer pixels before stroking, so the pen keeps one width in
            // all directions under an uneven scale. The transform is still handed on beside the
            // brush. A path that can't be mapped is skipped and not tallied.
            const auto mapped = transformed(s->path, d);
            if (!mapped) continue;
            // Worked out at the first stroke and reused for the rest of the shape. The scale mode
            // indexes this array, so its enumerators must keep the same order. With a = 2, d = 3
            // and no skew the factors are 1, 2, 3 and sqrt(6.5) = 2.55, which turn a width of 4
            // into 4, 8, 12 or 10.2.
            if (!factors) {
                const float ac = m.a + m.c, bd = m.b + m.d;
                factors = {1.0f, std::fabs(ac), std::fabs(bd), std::sqrt((ac * ac + bd * bd) / 2.0f)};
            }
            // Thin strokes are held at one pixel, so they don't fade out when scaled down.
            const float width = std::max(s->width * (*factors)[static_cast<std::size_t>(s->scale_mode)], 1.0f);
            with_source(s->source, transform.color_transform, anti_alias, [&](const Brush& brush) {
                stroke_path(canvas, *mapped, brush, s->cap, s->join, d, width, s->join.miter_limit, mask, anti_alias);
            });
            if (tally) sums.strokes.add(1, micros_between(start, Clock::now()));
            continue;
        }
        const Item::Fill& f = *item.fill();
        // Set only when the brush reached the action and no paint came of it. A gradient without
        // stops never runs the action, so it is tallied as a fill but not as a failure.
        bool failed = false;
        with_source(f.source, transform.color_transform, anti_alias, [&](const Brush& brush) {
            const auto p = paint(brush, IDENTITY, anti_alias);
            if (!p) {
                failed = true;
                return;
            }
            canvas.fill_path(f.path, *p, f.rule == pr::FillRule::EvenOdd ? FillRule::EvenOdd : FillRule::NonZero, d,
                             mask);
        });
        // Failures are counted and reported only while tallying, and the message appears at most
        // once per call.
        if (!tally) continue;
        const std::uint64_t us = micros_between(start, Clock::now());
        sums.fills.add(1, us);
        switch (f.source.kind()) {
            case PaintSource::Kind::Color: sums.color_fills.add(1, us); break;
            case PaintSource::Kind::Gradient: sums.gradient_fills.add(1, us); break;
            case PaintSource::Kind::Bitmap: sums.bitmap_fills.add(1, us); break;
        }
        if (failed) {
            ++sums.failed_fills;
            if (!said) {
                std::fputs(fmt::format("SW fill failed: {}\n", debug_text(f.source)).c_str(), stderr);
                said = true;
            }
        }
    }
    if (tally) {
        tally->fills.add(sums.fills.count, sums.fills.micros);
        tally->strokes.add(sums.strokes.count, sums.strokes.micros);
        tally->color_fills.add(sums.color_fills.count, sums.color_fills.micros);
        tally->gradient_fills.add(sums.gradient_fills.count, sums.gradient_fills.micros);
        tally->bitmap_fills.add(sums.bitmap_fills.count, sums.bitmap_fills.micros);
        tally->failed_fills += sums.failed_fills;
    }
    timer.end(pixel_sum);
}

void Draw::render_bitmap(pr::BitmapHandle handle, const pr::Transform& transform, bool smoothing,
                         pr::PixelSnapping snapping, pr::PixelRegion region) {
    const auto start = tally ? Clock::now() : Clock::time_point{};
    pr::Matrix m = transform.matrix;
    // Always snaps the position whatever the scale or skew, and leaves both alone. Auto snaps only
    // an upright picture at almost its natural size; otherwise the matrix stays as it came.
    if (snapping == pr::PixelSnapping::Always) {
        m.tx = swf::Twips{strata::snap_twips(m.tx.get())};
        m.ty = swf::Twips{strata::snap_twips(m.ty.get())};
    } else if (snapping == pr::PixelSnapping::Auto && m.a >= 0.999f && m.a <= 1.001f && m.d >= 0.999f &&
               m.d <= 1.001f && m.b == 0.0f && m.c == 0.0f) {
        // The scale is made exactly 1 as well, because 1.001 would still stretch a bitmap 1000
        // pixels wide by a whole pixel.
        m.a = m.d = 1.0f;
        m.tx = swf::Twips{strata::snap_twips(m.tx.get())};
        m.ty = swf::Twips{strata::snap_twips(m.ty.get())};
    }
    // An empty or inverted region is no rectangle: nothing to draw.
    const std::int64_t wi = std::int64_t{region.x_max} - std::int64_t{region.x_min};
    const std::int64_t hi = std::int64_t{region.y_max} - std::int64_t{region.y_min};
    if (wi <= 0 || hi <= 0) return;
    const float w = static_cast<float>(wi), h = static_cast<float>(hi);
    const auto rect = rect_path(0, 0, w, h);
    if (!rect) return;
    Layer& layer = top();
    const Affine d = draw_transform(m, layer.origin[0], layer.origin[1]);
    if (std::holds_alternative<Skipping>(layer.phase)) return;
    // The full rectangle joins the mask: the bitmap's own transparency plays no part, and its
    // handle isn't even looked up.
    if (auto* b = std::get_if<Building>(&layer.phase)) {
        b->mask.fill_path(*rect, anti_alias, d);
        return;
    }
    // Chooses only the stage that the time is booked under; the drawing below is the same either
    // way.
    const bool one_to_one =
        !smoothing && std::fabs(m.a - 1.0f) < 0.001f && std::fabs(m.d - 1.0f) < 0.001f && m.b == 0.0f && m.c == 0.0f;
    stages::Scope timer(one_to_one ? stages::Stage::Bitmaps1to1 : stages::Stage::BitmapsScaled);
    {
        SoftBitmap& bitmap = soft_bitmap(handle);  // stops on another renderer's handle
        // The guard and the optional copy must live until the fill is done, as the brush may
        // borrow its pixels from either.
        const SurfaceGuard guard = bitmap.surface();
        std::optional<Surface> copy;
        Brush::Pattern p = pattern_of(*guard, transform.color_transform, copy);
        p.spread = Spread::Pad;
        p.quality = smoothing && anti_alias ? Quality::Bilinear : Quality::Nearest;
        // Shifts the bitmap so that the region's corner falls on the rectangle's (0, 0): with
        // x_min 16, column 16 is drawn at the left edge.
        p.transform = Affine{1, 0, 0, 1, -static_cast<float>(region.x_min), -static_cast<float>(region.y_min)};
        if (const auto pt = paint(Brush{p}, IDENTITY, anti_alias))
            layer.canvas_of().fill_path(*rect, *pt, FillRule::NonZero, d, layer.top_mask());
    }
    if (tally) tally->bitmaps.add(1, micros_between(start, Clock::now()));
    if (stages::ON.load(std::memory_order_relaxed)) timer.end(pixels_under(layer, d, {0, 0, w, h}));
}

// The matrix carries the size as well as the place, as the path is always the unit square, built
// once and shared.
void Draw::draw_rect(swf::Color color, const pr::Matrix& matrix) {
    static const std::optional<Path> unit = rect_path(0, 0, 1, 1);
    Layer& layer = top();
    fill_or_build(*unit, Brush{Brush::Solid{color}}, FillRule::NonZero,
                  draw_transform(matrix, layer.origin[0], layer.origin[1]));
}

void Draw::draw_line(swf::Color color, const pr::Matrix& matrix) { hairline(color, matrix, false); }
void Draw::draw_line_rect(swf::Color color, const pr::Matrix& matrix) { hairline(color, matrix, true); }

void Draw::hairline(swf::Color color, const pr::Matrix& matrix, bool outline) {
    Layer& layer = top();
    // Lines add nothing to a mask being built.
    if (!std::holds_alternative<Drawing>(layer.phase)) return;
    const auto path = outline ? rect_path(0, 0, 1, 1) : line_path(0, 0, 1, 0);
    if (!path) return;
    // Half a pixel further, so that lines on whole pixels run along pixel centres.
    const float tx =
        static_cast<float>(static_cast<double>(std::int64_t{matrix.tx.get()} + 10) / swf::Twips::kTwipsPerPixel) -
        static_cast<float>(layer.origin[0]);
    const float ty =
        static_cast<float>(static_cast<double>(std::int64_t{matrix.ty.get()} + 10) / swf::Twips::kTwipsPerPixel) -
        static_cast<float>(layer.origin[1]);
    // The path is mapped first and then stroked under the identity, so the line stays one pixel
    // wide however large the matrix scales it.
    const auto mapped = transformed(*path, Affine{matrix.a, matrix.c, matrix.b, matrix.d, tx, ty});
    if (!mapped) return;
    stroke_path(layer.canvas_of(), *mapped, Brush{Brush::Solid{color}}, Cap::Butt, Join::miter(4.0f), IDENTITY, 1.0f,
                4.0f, layer.top_mask(), anti_alias);
}

// ---- masks ----

void Draw::push_mask() {
    Layer& layer = top();
    // A push during Building or Skipping is ignored, so the mask under way is kept.
    if (!std::holds_alternative<Drawing>(layer.phase)) return;
    layer.phase = Building{CoverageMask(layer.surface.width(), layer.surface.height())};
}

void Draw::activate_mask() {
    stages::Scope timer(stages::Stage::Layers);
    const auto start = tally ? Clock::now() : Clock::time_point{};
    Layer& layer = top();
    // The phase becomes Drawing whatever it was, but a mask is added only if one was being built.
    MaskPhase was = std::exchange(layer.phase, Drawing{});
    if (auto* b = std::get_if<Building>(&was)) {
        // Each stored mask already includes those below it, which is why drawing consults only the
        // top one. The intersection must come before the push, since growing the vector can
        // invalidate the pointer to the mask beneath.
        if (const CoverageMask* under = layer.top_mask()) b->mask.intersect(*under);
        layer.masks.push_back(std::move(b->mask));
    }
    if (tally) tally->masks.add(1, micros_between(start, Clock::now()));
    timer.end(0);
}

void Draw::deactivate_mask() {
    Layer& layer = top();
    // The mask stays on the stack, and what is drawn from here to the pop is dropped.
    if (std::holds_alternative<Drawing>(layer.phase)) layer.phase = Skipping{};
}

void Draw::pop_mask() {
    Layer& layer = top();
    // Works only after a deactivation. Drawing then resumes through the next mask down, or
    // unmasked when none is left.
    if (!std::holds_alternative<Skipping>(layer.phase)) return;
    if (!layer.masks.empty()) layer.masks.pop_back();
    layer.phase = Drawing{};
}

}  // namespace pennon_render_software::raster
