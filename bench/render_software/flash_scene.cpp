// The Flash-like scene shared by the software renderer benchmarks: the B1
// operations of bench/common/scene_ops.hpp turned into software shapes.
#include "flash_scene.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <variant>
#include <vector>

#include "../common/scene_cairo.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"
#include "render/software/strip/ramps.hpp"
#include "render/software/strip/strata_front.hpp"

namespace flash_scene {
namespace {

namespace pr = pennon_render;
namespace prs = pennon_render_software;

using namespace bench_scene;  // the operations and B1

// The scene's clips and layers overlap without nesting (the strip rasterizer
// keeps them apart); a command list (and cairo) nest them. Where one closes
// while another opened inside it is still open, the inner one is closed first
// and opened again after.
std::vector<Op> nested(const std::vector<Op>& ops) {
    std::vector<Op> out;
    std::vector<Op> open;  // PushClip or PushLayer, innermost last
    auto close = [&](const Op& o) {
        if (std::holds_alternative<PushClip>(o)) out.push_back(PopClip{});
        else out.push_back(PopLayer{});
    };
    // Unwinds from the innermost open op to the nearest one of the wanted kind, then reopens what
    // it had to close on the way. With clip A open and layer L opened inside it, a PopClip comes
    // out as PopLayer, PopClip, PushLayer L, so L is composited in two pieces. When nothing is
    // open, a pop emits nothing.
    auto pop_kind = [&](bool clip) {
        std::vector<Op> reopen;
        while (!open.empty()) {
            const bool is_clip = std::holds_alternative<PushClip>(open.back());
            close(open.back());
            if (is_clip == clip) {
                open.pop_back();
                break;
            }
            reopen.push_back(open.back());
            open.pop_back();
        }
        // The reopen list was filled innermost first, so it is walked backwards to put the outer
        // ops back before the inner ones.
        for (auto it = reopen.rbegin(); it != reopen.rend(); ++it) {
            out.push_back(*it);
            open.push_back(*it);
        }
    };
    for (const Op& op : ops) {
        if (std::holds_alternative<PushClip>(op) || std::holds_alternative<PushLayer>(op)) {
            out.push_back(op);
            open.push_back(op);
        } else if (std::holds_alternative<PopClip>(op)) {
            pop_kind(true);
        } else if (std::holds_alternative<PopLayer>(op)) {
            pop_kind(false);
        } else {
            out.push_back(op);
        }
    }
    return out;
}

const std::vector<Op>& scene() {
    // Built once on first use. make_shapes(), commands() and cairo_draw() all walk this same list,
    // and the first two match shapes to ops purely by position.
    static const std::vector<Op> s = nested(scene_b1());
    return s;
}

std::vector<std::uint32_t> texels() {
    std::vector<std::uint32_t> px;
    // Row by row, with red in the low byte, then green, blue and alpha. Red grows with x and green
    // with y (at most 252), while blue switches between 0xc0 and 0x20 in 8-texel checks: x = 8, y
    // = 0 gives 0xffc00020. Alpha is full everywhere, so the straight and premultiplied values are
    // the same.
    for (std::uint32_t y = 0; y < 64; ++y)
        for (std::uint32_t x = 0; x < 64; ++x)
            px.push_back(0xff000000u | (x * 4) | ((y * 4) << 8) | (((x ^ y) & 8) ? 0xc00000u : 0x200000u));
    return px;
}

// SWF blend modes for the scene's mixes (those without one take a neighbour).
pr::BlendMode swf_mode(sc::Mix m) {
    switch (m) {
        case sc::Mix::Multiply: return pr::BlendMode::Multiply;
        case sc::Mix::Screen: return pr::BlendMode::Screen;
        case sc::Mix::Overlay: return pr::BlendMode::Overlay;
        case sc::Mix::Darken: return pr::BlendMode::Darken;
        case sc::Mix::Lighten: return pr::BlendMode::Lighten;
        case sc::Mix::Difference: return pr::BlendMode::Difference;
        case sc::Mix::HardLight: return pr::BlendMode::HardLight;
        case sc::Mix::Exclusion: return pr::BlendMode::Subtract;
        case sc::Mix::Color: return pr::BlendMode::Add;
        default: return pr::BlendMode::Layer;
    }
}
cairo_operator_t cairo_op(pr::BlendMode m) {
    switch (m) {
        case pr::BlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
        case pr::BlendMode::Screen: return CAIRO_OPERATOR_SCREEN;
        case pr::BlendMode::Overlay: return CAIRO_OPERATOR_OVERLAY;
        case pr::BlendMode::Darken: return CAIRO_OPERATOR_DARKEN;
        case pr::BlendMode::Lighten: return CAIRO_OPERATOR_LIGHTEN;
        case pr::BlendMode::Difference:
        // cairo has no subtract operator, so Subtract shares DIFFERENCE; the scene's Exclusion
        // layers end up here through swf_mode().
        case pr::BlendMode::Subtract: return CAIRO_OPERATOR_DIFFERENCE;
        case pr::BlendMode::HardLight: return CAIRO_OPERATOR_HARD_LIGHT;
        case pr::BlendMode::Add: return CAIRO_OPERATOR_ADD;
        default: return CAIRO_OPERATOR_OVER;
    }
}

std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }
swf::Color rgba(const std::array<float, 4>& c) { return {byte(c[0]), byte(c[1]), byte(c[2]), byte(c[3])}; }

prs::raster::Path shape_path(const BezPath& p, bool fill) {
    prs::raster::PathBuilder b;
    auto pt = [](Point q) { return prs::raster::Point{static_cast<float>(q.x), static_cast<float>(q.y)}; };
    for (const auto& el : p.elements()) {
        switch (el.kind) {
            case sc::curve::PathElKind::MoveTo: b.move_to(pt(el.p[0])); break;
            case sc::curve::PathElKind::LineTo: b.line_to(pt(el.p[0])); break;
            case sc::curve::PathElKind::QuadTo: b.quad_to(pt(el.p[0]), pt(el.p[1])); break;
            case sc::curve::PathElKind::CurveTo: b.cubic_to(pt(el.p[0]), pt(el.p[1]), pt(el.p[2])); break;
            case sc::curve::PathElKind::ClosePath:
                // Closing matters to a stroke, since it draws the last edge and joins the ends. A
                // fill drops the element and leaves it to the filling to treat the contour as
                // closed.
                if (!fill) b.close();
                break;
        }
    }
    // The result is dereferenced unchecked, so each path handed in must be one the builder
    // accepts.
    return *std::move(b).finish();
}

prs::raster::Affine raster_affine(const Affine& a) {
    // The scene's matrix holds its 2x2 part column by column, while the values are passed on row
    // by row, hence c[2] before c[1]. Passed in storage order, a rotation would turn the other
    // way.
    return {static_cast<float>(a.c[0]), static_cast<float>(a.c[2]), static_cast<float>(a.c[1]),
            static_cast<float>(a.c[3]), static_cast<float>(a.c[4]), static_cast<float>(a.c[5])};
}

std::int32_t to_twips(float pixels) {
    const double t = static_cast<double>(pixels) * 20.0;
    // NaN would pass through the clamp, and casting it to an integer is undefined.
    if (std::isnan(t)) return 0;
    // The limit of 2e9 lies just inside the int32 range. The cast drops the fraction: 1.5 pixels
    // give 30 twips, 0.99 pixels give 19.
    return static_cast<std::int32_t>(std::clamp(t, -2e9, 2e9));
}

// What registration would work out for the shape: its bounds in twips and
// whether it paints a bitmap (the damage planner reads both).
void summarize(prs::ShapeData& s) {
    // Needs the shape's item in place already, so make_shapes() calls this after the push. For a
    // stroke these are the widened bounds. The summary takes left, right, top, bottom, not the
    // rect's usual order.
    const prs::raster::Rect& b = s.items.front().bounds();
    s.summary.bounds = {swf::Twips{to_twips(b.left)}, swf::Twips{to_twips(b.right)}, swf::Twips{to_twips(b.top)},
                        swf::Twips{to_twips(b.bottom)}};
    s.summary.bitmap_fills = s.items.front().source().kind() == prs::PaintSource::Kind::Bitmap;
}

}  // namespace

pr::Bitmap texture() {
    std::vector<std::uint8_t> data;
    for (std::uint32_t v : texels())
        for (int k = 0; k < 4; ++k) data.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    return pr::Bitmap::make(64, 64, pr::BitmapFormat::Rgba, std::move(data));
}

Shapes make_shapes(const pr::BitmapHandle& bitmap) {
    Shapes out;
    // Ids count up from here and are unique within one call; another call hands out the same
    // numbers again.
    std::uint64_t id = 1u << 24;
    auto make = [&](const BezPath& path, prs::PaintSource source, double stroke) {
        auto s = std::make_shared<prs::ShapeData>();
        s->id = id++;
        auto p = shape_path(path, stroke == 0);
        // Taken before the path is moved into the item below.
        const auto b = p.bounds();
        if (stroke == 0) {
            s->items.push_back(prs::Item{prs::Item::Fill{std::move(p), b, std::make_shared<prs::strata::KeptPath>(),
                                                         pr::FillRule::NonZero, std::move(source)}});
        } else {
            // Round caps and joins reach no farther than half the width from the path, so growing
            // each side by that much covers the whole stroke: a width of 2 adds 1 pixel per side.
            const float h = static_cast<float>(stroke / 2);
            const prs::raster::Rect grown{b.left - h, b.top - h, b.right + h, b.bottom + h};
            s->items.push_back(prs::Item{prs::Item::Stroke{
                std::move(p), grown, std::move(source), static_cast<float>(stroke), pr::LineScaleMode::Both,
                prs::raster::Cap::Round, prs::raster::Cap::Round, prs::raster::Join::round(), false}});
        }
        summarize(*s);
        out.all.push_back(s);
        return s;
    };
    auto source = [&](const PaintSpec& p) -> prs::PaintSource {
        if (const auto* s = std::get_if<Solid>(&p)) return prs::PaintSource{rgba(s->rgba)};
        if (const auto* g = std::get_if<Grad>(&p)) {
            prs::GradientData d;
            d.focal = g->radial ? std::optional<float>(0.0f) : std::nullopt;
            d.linear = !g->radial;
            d.stops = {{0.0f, rgba(g->c0)}, {1.0f, rgba(g->c1)}};
            // The gradient square onto the paint's points: p0..p1 for linear, radius r1 about p0 for radial.
            Affine t;
            if (g->radial) {
                // Scales 16384 units to r1 and moves the origin to p0, so the edge of the square
                // lands on the circle.
                t = Affine{{g->r1 / 16384, 0, 0, g->r1 / 16384, g->p0.x, g->p0.y}};
            } else {
                // The square is 32768 units wide and centred on the origin. For p0 = (100, 0) and
                // p1 = (300, 0), v is (200, 0) and mid is (200, 0), so x = -16384 lands on 100 and
                // x = 16384 on 300. The matrix's second column is v turned by a right angle, which
                // keeps the colour bands square to the line.
                const Point v = g->p1 - g->p0, mid = (g->p0 + g->p1) * 0.5;
                t = Affine{{v.x / 32768, v.y / 32768, -v.y / 32768, v.x / 32768, mid.x, mid.y}};
            }
            d.transform = raster_affine(t);
            d.ramps = std::make_shared<prs::strata::KeptRamps>();
            return prs::PaintSource{std::move(d)};
        }
        return prs::PaintSource{prs::PaintSource::Bitmap{bitmap, raster_affine(std::get<Img>(p).m), true, true}};
    };
    int groups = 0, clips = 0;
    std::vector<BezPath> open_clips;
    for (const Op& op : scene()) {
        if (const auto* f = std::get_if<Fill>(&op)) {
            const auto s = make(f->path, source(f->paint), f->stroke_width);
            const auto& b = s->items.front().bounds();
            // The depth counters are read at this point of the walk, so the flags tell what
            // surrounds this fill.
            out.fills.push_back({b.left, b.top, b.right, b.bottom, groups > 0, clips > 0, f->stroke_width > 0});
        } else if (const auto* c = std::get_if<PushClip>(&op)) {
            make(c->path, prs::PaintSource{swf::Color{0, 0, 0, 255}}, 0);
            open_clips.push_back(c->path);
            ++clips;
        } else if (std::holds_alternative<PopClip>(op)) {
            // The clip's path becomes a second shape, because commands() draws the mask again when
            // it takes it down. Both walks must use up shapes at the same ops, or every later
            // handle would belong to the wrong op.
            make(open_clips.back(), prs::PaintSource{swf::Color{0, 0, 0, 255}}, 0);
            open_clips.pop_back();
            --clips;
        } else if (std::holds_alternative<PushLayer>(op)) {
            ++groups;
        } else {
            --groups;
        }
    }
    return out;
}

pr::CommandList commands(const Shapes& shapes, const std::function<pr::Transform(std::size_t)>& transform_of) {
    pr::CommandList out;
    std::vector<pr::CommandList> groups;
    std::vector<pr::BlendMode> modes;
    // The list being written to: the innermost open group, or the result itself. It is looked up
    // on each use, since adding or removing a group can invalidate an earlier reference.
    auto cur = [&]() -> pr::CommandList& { return groups.empty() ? out : groups.back(); };
    const pr::Transform identity;
    std::size_t shape = 0, fill = 0;
    auto next = [&] { return pr::ShapeHandle(shapes.all[shape++]); };
    for (const Op& op : scene()) {
        if (std::holds_alternative<Fill>(op)) {
            // The fill number counts fills alone and so matches the index into Shapes::fills,
            // while next() also steps over clip shapes. Clips stay untransformed even when the
            // fills inside them move.
            cur().render_shape(next(), transform_of ? transform_of(fill) : identity);
            ++fill;
        } else if (std::holds_alternative<PushClip>(op)) {
            // A mask is drawn between push and activate, its content follows, and the same shape
            // is drawn again between deactivate and pop.
            cur().push_mask();
            cur().render_shape(next(), identity);
            cur().activate_mask();
        } else if (std::holds_alternative<PopClip>(op)) {
            cur().deactivate_mask();
            cur().render_shape(next(), identity);
            cur().pop_mask();
        } else if (const auto* l = std::get_if<PushLayer>(&op)) {
            groups.emplace_back();
            modes.push_back(swf_mode(l->mix));
        } else {
            // The group is taken off the stack first, so that cur() below names its parent and the
            // blend is recorded there.
            pr::CommandList g = std::move(groups.back());
            groups.pop_back();
            // The bounds are the whole stage in twips, 20 to the pixel.
            cur().blend(std::move(g), pr::RenderBlendMode{modes.back(), nullptr}, {{0}, {W * 20}, {0}, {H * 20}});
            modes.pop_back();
        }
    }
    return out;
}

cairo_surface_t* cairo_texture() {
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
    auto* d = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(img));
    const auto t = texels();
    for (std::size_t i = 0; i < t.size(); ++i)
        d[i] = (t[i] & 0xff00ff00u) | ((t[i] & 0xffu) << 16) | ((t[i] >> 16) & 0xffu);
    // cairo must be told of pixels written behind its back, or it may go on using stale contents.
    cairo_surface_mark_dirty(img);
    return img;
}

void cairo_draw(cairo_t* cr, cairo_surface_t* img) {
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    std::vector<pr::BlendMode> modes;
    for (const Op& op : scene()) {
        if (const auto* f = std::get_if<Fill>(&op)) {
            cairo_paint_of(cr, f->paint, img, /*byte_solids=*/true);
            cairo_path_of(cr, f->path);
            if (f->stroke_width > 0) {
                cairo_set_line_width(cr, f->stroke_width);
                cairo_stroke(cr);
            } else {
                cairo_fill(cr);
            }
        } else if (const auto* c = std::get_if<PushClip>(&op)) {
            // A cairo clip can only shrink, so the restore at PopClip is what widens it again.
            // Groups save and restore state on the same stack, which is why the ops must be
            // properly nested.
            cairo_save(cr);
            cairo_path_of(cr, c->path);
            cairo_clip(cr);
        } else if (std::holds_alternative<PopClip>(op)) {
            cairo_restore(cr);
        } else if (const auto* l = std::get_if<PushLayer>(&op)) {
            cairo_push_group(cr);
            modes.push_back(swf_mode(l->mix));
        } else {
            cairo_pop_group_to_source(cr);
            // Set after the pop, since popping a group restores the state from before its push and
            // would discard an operator chosen earlier.
            cairo_set_operator(cr, cairo_op(modes.back()));
            modes.pop_back();
            cairo_paint(cr);
            // Later fills expect plain OVER.
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        }
    }
}

void cairo_frames(benchmark::State& state) {
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_surface_t* img = cairo_texture();
    for (auto _ : state) {
        // A new context per frame starts from default state, while the surface and texture are
        // made once, outside the timed loop.
        cairo_t* cr = cairo_create(surf);
        cairo_draw(cr, img);
        cairo_destroy(cr);
        // Finishes any pending drawing before the pixels are read, so that its cost falls within
        // the frame.
        cairo_surface_flush(surf);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surf));
    }
    cairo_surface_destroy(img);
    cairo_surface_destroy(surf);
}

}  // namespace flash_scene
