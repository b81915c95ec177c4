/*
 * Turns the operation list from `scene_b1()` into registrable shapes and then into command lists.
 * `make_scene` builds the items and the styles they point to, `register_all` gives back one handle
 * per item, and both command builders walk items and handles side by side by index. The handles
 * must therefore come from the same scene, in the same order. Bitmap fills name their texture only
 * by id, which `SceneBitmaps` resolves during registration, so the texture has to be registered on
 * the backend first.
 */
#pragma once
// The B1 scene (scene_ops.hpp) as SWF-style shapes any renderer registers:
// quadratic paths in twips with solid, gradient and bitmap fill styles, the
// thin strokes as round-capped line styles, the clips as black mask shapes.
// Blend layers are kept apart (`layers`): `commands` draws their contents in
// place, `commands_with_blends` as blends.
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "render/backend.hpp"
#include "render/command_list.hpp"
#include "render/shape_distill.hpp"
#include "scene_ops.hpp"

namespace bench_scene::swf_shapes {

namespace pr = pennon_render;
namespace st = swf::types;

// Shape ids in `make_scene` start at 2, so none of them begins on this one.
inline constexpr std::uint16_t kBitmapId = 1;

// One shape to register per drawing operation, in scene order.
struct Item {
    // A MaskPop carries a full shape like a MaskPush does, because the clip is drawn again when it
    // closes.
    enum class Kind : std::uint8_t { Fill, MaskPush, MaskPop } kind = Kind::Fill;
    pr::DistilledShape shape;
    bool stroke = false;
};

// The shapes with the styles they borrow.
struct Scene {
    // Shapes hold raw pointers into these two deques. A deque keeps its elements in place on
    // push_back, where a vector would move them and leave earlier shapes dangling. A copied Scene
    // would still point into the original.
    std::deque<st::FillStyle> fills;
    std::deque<st::LineStyle> lines;
    std::vector<Item> items;
    // Blend layers: before item `at`, a layer opens (with its mode) or the newest closes (none).
    struct LayerMark {
        // May equal `items.size()` for a mark after the last item. Several marks may share one
        // value, and their order in `layers` is then the order they apply in.
        std::size_t at;
        std::optional<pr::BlendMode> mode;
    };
    std::vector<LayerMark> layers;
};

// SWF blend modes for the scene's mixes (those without one take a neighbour), as bench/render_software's.
inline pr::BlendMode swf_blend_mode(sc::Mix m) {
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

// Pixels to twips, 20 to the pixel, rounded to the nearest: 1.26 px is 25.2 and gives 25.
inline std::int32_t tw(double px) { return static_cast<std::int32_t>(std::lround(px * 20)); }
// 16.16 fixed point: 1.5 becomes 98304. The value has to lie within about +-32768 to fit the 32
// bits.
inline st::Fixed16 fx(double v) { return st::Fixed16::from_bits(static_cast<std::int32_t>(std::lround(v * 65536))); }
inline swf::Color byte_color(const std::array<float, 4>& c) {
    auto b = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {b(c[0]), b(c[1]), b(c[2]), b(c[3])};
}

inline st::FillStyle fill_style(const PaintSpec& p) {
    if (const auto* s = std::get_if<Solid>(&p)) return st::FillStyle(byte_color(s->rgba));
    if (const auto* g = std::get_if<Grad>(&p)) {
        st::Gradient gr;
        gr.records = {{0, byte_color(g->c0)}, {255, byte_color(g->c1)}};
        // The gradient square (+-16384) onto the paint's points, in twips.
        if (g->radial) {
            // Gradient unit 16384 has to land `r1` pixels from the centre. With r1 = 100 the scale
            // is 2000 / 16384, or 8000 in 16.16. Only `p0` and `r1` shape the result here.
            const double k = 20 * g->r1 / 16384;
            gr.matrix.a = fx(k);
            gr.matrix.d = fx(k);
            gr.matrix.tx = swf::Twips{tw(g->p0.x)};
            gr.matrix.ty = swf::Twips{tw(g->p0.y)};
            return st::FillStyle(st::RadialGradient{gr});
        }
        // The square is 32768 wide, and its x axis is laid along p0 to p1. From (0, 0) to (100,
        // 0), `a` is 2000 / 32768 and `tx` is 1000 twips, so -16384 lands on 0 and +16384 on 2000
        // twips, which is 100 px.
        const double vx = g->p1.x - g->p0.x, vy = g->p1.y - g->p0.y;
        gr.matrix.a = fx(20 * vx / 32768);
        gr.matrix.b = fx(20 * vy / 32768);
        // `c` and `d` are the axis vector turned by a right angle, so the matrix is a rotation
        // with one even scale and the colour bands stay perpendicular to the axis.
        gr.matrix.c = fx(-20 * vy / 32768);
        gr.matrix.d = fx(20 * vx / 32768);
        gr.matrix.tx = swf::Twips{tw((g->p0.x + g->p1.x) / 2)};
        gr.matrix.ty = swf::Twips{tw((g->p0.y + g->p1.y) / 2)};
        return st::FillStyle(st::LinearGradient{gr});
    }
    // The last alternative: `std::get` throws if a new paint kind is added to the variant without
    // a branch above.
    const auto& m = std::get<Img>(p).m;
    st::BitmapFill b;
    b.id = kBitmapId;
    b.is_smoothed = true;
    b.is_repeating = true;
    // The paint's matrix maps to pixels, so its four linear terms are scaled to twips here, while
    // `tw` does the same scaling for the translation.
    b.matrix.a = fx(20 * m.c[0]);
    b.matrix.b = fx(20 * m.c[1]);
    b.matrix.c = fx(20 * m.c[2]);
    b.matrix.d = fx(20 * m.c[3]);
    b.matrix.tx = swf::Twips{tw(m.c[4])};
    b.matrix.ty = swf::Twips{tw(m.c[5])};
    return st::FillStyle(b);
}

// Pass either `fill` or `line` and null for the other: a non-null `line` makes the path a stroke.
// The pointers are stored as they are, so the styles must outlive the shape. `half_width` widens
// the bounds by the part of a stroke lying outside its centre line, for example 1.5 px for a 3 px
// line.
inline pr::DistilledShape shape_of(const BezPath& path, const st::FillStyle* fill, const st::LineStyle* line,
                                   double half_width) {
    pr::DistilledPath dp;
    dp.kind = line ? pr::DistilledPath::Kind::Stroke : pr::DistilledPath::Kind::Fill;
    dp.fill_style = fill;
    dp.line_style = line;
    dp.winding_rule = pr::FillRule::NonZero;
    // The box starts inside out so that the first point sets all four sides; the path needs at
    // least one point for the bounds to be finite.
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    auto note = [&](Point p) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    };
    std::optional<Point> start;
    for (const auto& el : path.elements()) {
        switch (el.kind) {
            case sc::curve::PathElKind::MoveTo:
                start = el.p[0];
                note(el.p[0]);
                dp.commands.push_back(pr::DrawCommand::move_to(tw(el.p[0].x), tw(el.p[0].y)));
                break;
            case sc::curve::PathElKind::LineTo:
                note(el.p[0]);
                dp.commands.push_back(pr::DrawCommand::line_to(tw(el.p[0].x), tw(el.p[0].y)));
                break;
            case sc::curve::PathElKind::QuadTo:
                // Control points count towards the bounds too. A Bezier curve stays within the
                // hull of its points, so the box can be larger than the curve but never cuts it.
                note(el.p[0]);
                note(el.p[1]);
                dp.commands.push_back(
                    pr::DrawCommand::quad_to(tw(el.p[0].x), tw(el.p[0].y), tw(el.p[1].x), tw(el.p[1].y)));
                break;
            case sc::curve::PathElKind::CurveTo:
                for (int k = 0; k < 3; ++k) note(el.p[k]);
                dp.commands.push_back(pr::DrawCommand::cubic_to(tw(el.p[0].x), tw(el.p[0].y), tw(el.p[1].x),
                                                                tw(el.p[1].y), tw(el.p[2].x), tw(el.p[2].y)));
                break;
            case sc::curve::PathElKind::ClosePath:
                // A stroke is closed by the flag, while a fill gets an explicit edge back to the
                // last MoveTo.
                if (line) dp.is_closed = true;
                else if (start) dp.commands.push_back(pr::DrawCommand::line_to(tw(start->x), tw(start->y)));
                break;
        }
    }
    pr::DistilledShape s;
    s.shape_bounds = {swf::Twips{tw(x0 - half_width)}, swf::Twips{tw(x1 + half_width)}, swf::Twips{tw(y0 - half_width)},
                      swf::Twips{tw(y1 + half_width)}};
    s.edge_bounds = s.shape_bounds;
    s.paths.push_back(std::move(dp));
    return s;
}

inline std::unique_ptr<Scene> make_scene() {
    auto out = std::make_unique<Scene>();
    // Stack of the clips now open: the pop operation is read without a path, so its shape is
    // rebuilt from the newest entry. Pushes and pops in the scene must balance.
    std::vector<BezPath> open_clips;
    std::uint16_t id = 2;
    for (const Op& op : scene_b1()) {
        if (const auto* f = std::get_if<Fill>(&op)) {
            Item item;
            // Stored before the shape is built, because the shape takes the address of the stored
            // element. Strokes go through here as well, as their line style takes its paint from
            // this entry.
            out->fills.push_back(fill_style(f->paint));
            if (f->stroke_width > 0) {
                st::LineStyle l;
                l.width = swf::Twips{tw(f->stroke_width)};
                l.fill_style = out->fills.back();
                out->lines.push_back(l);
                item.shape = shape_of(f->path, nullptr, &out->lines.back(), f->stroke_width / 2);
                item.stroke = true;
            } else {
                item.shape = shape_of(f->path, &out->fills.back(), nullptr, 0);
            }
            item.shape.id = id++;
            out->items.push_back(std::move(item));
        } else if (const auto* c = std::get_if<PushClip>(&op)) {
            out->fills.push_back(st::FillStyle(swf::Color{0, 0, 0, 255}));
            Item item{Item::Kind::MaskPush, shape_of(c->path, &out->fills.back(), nullptr, 0)};
            item.shape.id = id++;
            open_clips.push_back(c->path);
            out->items.push_back(std::move(item));
        } else if (std::holds_alternative<PopClip>(op)) {
            out->fills.push_back(st::FillStyle(swf::Color{0, 0, 0, 255}));
            Item item{Item::Kind::MaskPop, shape_of(open_clips.back(), &out->fills.back(), nullptr, 0)};
            item.shape.id = id++;
            open_clips.pop_back();
            out->items.push_back(std::move(item));
        } else if (const auto* l = std::get_if<PushLayer>(&op)) {
            // The current item count is the index of the next item, so after five items the layer
            // opens before item 5.
            out->layers.push_back({out->items.size(), swf_blend_mode(l->mix)});
        } else if (std::holds_alternative<PopLayer>(op)) {
            out->layers.push_back({out->items.size(), std::nullopt});
        }
    }
    return out;
}

// The 64 x 64 texture the bitmap fills repeat, straight RGBA (bench/render_software's).
inline pr::Bitmap texture() {
    std::vector<std::uint8_t> data;
    for (std::uint32_t y = 0; y < 64; ++y)
        for (std::uint32_t x = 0; x < 64; ++x) {
            // Red rises with x and green with y in steps of 4, blue switches between 0xc0 and 0x20
            // in 8-pixel squares, and alpha is full.
            const std::uint32_t v = 0xff000000u | (x * 4) | ((y * 4) << 8) | (((x ^ y) & 8) ? 0xc00000u : 0x200000u);
            // Lowest byte first gives R, G, B, A on any machine: x = 8, y = 0 is 0xffc00020 and is
            // written as 32, 0, 192, 255.
            for (int k = 0; k < 4; ++k) data.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
        }
    return pr::Bitmap::make(64, 64, pr::BitmapFormat::Rgba, std::move(data));
}

// Gives the one bitmap of the scene, registered on the asking backend.
class SceneBitmaps final : public pr::BitmapSource {
public:
    explicit SceneBitmaps(pr::BitmapHandle handle) : handle_(std::move(handle)) {}
    std::optional<pr::BitmapExtent> bitmap_size(std::uint16_t id) override {
        if (id != kBitmapId) return std::nullopt;
        // Has to match the size `texture` makes.
        return pr::BitmapExtent{64, 64};
    }
    // The backend argument is ignored, so the handle given to the constructor must belong to the
    // backend that asks.
    std::optional<pr::BitmapHandle> bitmap_handle(std::uint16_t id, pr::BitmapBackend&) override {
        if (id != kBitmapId) return std::nullopt;
        return handle_;
    }

private:
    pr::BitmapHandle handle_;
};

// Registers every item on `backend`, in order.
inline std::vector<pr::ShapeHandle> register_all(const Scene& scene, pr::RenderBackend& backend,
                                                 const pr::BitmapHandle& bitmap) {
    SceneBitmaps bitmaps(bitmap);
    std::vector<pr::ShapeHandle> out;
    out.reserve(scene.items.size());
    for (const auto& item : scene.items) out.push_back(backend.register_shape(item.shape, bitmaps));
    return out;
}

// The scene's command list; `transform_of(fill)` places fill number `fill`.
inline pr::CommandList commands(const Scene& scene, const std::vector<pr::ShapeHandle>& shapes,
                                const std::function<pr::Transform(std::size_t)>& transform_of = {}) {
    pr::CommandList out;
    const pr::Transform identity;
    // Counts Fill items only. Masks do not advance it, so `transform_of` sees 0, 1, 2 and so on
    // without gaps, and strokes are numbered too.
    std::size_t fill = 0;
    for (std::size_t i = 0; i < scene.items.size(); ++i) {
        switch (scene.items[i].kind) {
            case Item::Kind::Fill:
                out.render_shape(shapes[i], transform_of ? transform_of(fill) : identity);
                ++fill;
                break;
            case Item::Kind::MaskPush:
                // The shape drawn between push and activate defines the mask; what follows is
                // clipped until the deactivate. Masks keep the identity transform even when the
                // fills are moved.
                out.push_mask();
                out.render_shape(shapes[i], identity);
                out.activate_mask();
                break;
            case Item::Kind::MaskPop:
                out.deactivate_mask();
                out.render_shape(shapes[i], identity);
                out.pop_mask();
                break;
        }
    }
    return out;
}

// The scene's command list with its blend layers as blends over the whole stage (`width` x `height` pixels).
// A clip opened outside a layer and closed inside it closes after the layer, so
// that every list's masks are balanced.
inline pr::CommandList commands_with_blends(const Scene& scene, const std::vector<pr::ShapeHandle>& shapes,
                                            std::uint32_t width, std::uint32_t height,
                                            const std::function<pr::Transform(std::size_t)>& transform_of = {}) {
    struct Open {
        pr::CommandList list;
        pr::BlendMode mode = pr::BlendMode::Normal;
        int masks = 0;                       // pushed in this list and not popped
        std::vector<std::size_t> late_pops;  // clips of outer lists closing after this layer
    };
    // A stack of lists: the first is the result, and each open layer adds one that collects its
    // contents.
    std::vector<Open> open(1);
    const pr::Transform identity;
    auto pop = [&](Open& o, std::size_t item) {
        o.list.deactivate_mask();
        o.list.render_shape(shapes[item], identity);
        o.list.pop_mask();
        --o.masks;
    };
    auto close = [&] {
        // The layer is moved out and removed first, so that `open.back()` is its parent by the
        // time the blend is added.
        Open g = std::move(open.back());
        open.pop_back();
        const swf::Rectangle<swf::Twips> stage{swf::Twips{0}, swf::Twips{static_cast<std::int32_t>(width * 20)},
                                               swf::Twips{0}, swf::Twips{static_cast<std::int32_t>(height * 20)}};
        open.back().list.blend(std::move(g.list), pr::RenderBlendMode{g.mode, nullptr}, stage);
        // The parent closes the clip if it has one open, otherwise the pop moves one list further
        // out. Say a clip opens in the root and its pop falls inside a layer: the root gets push,
        // blend, pop, so everything in that layer stays under the clip.
        for (std::size_t item : g.late_pops) {
            if (open.back().masks > 0) pop(open.back(), item);
            else open[open.size() - 2].late_pops.push_back(item);
        }
    };
    std::size_t fill = 0, mark = 0;
    // Runs one step past the last item so that marks placed at the end are still handled.
    for (std::size_t i = 0; i <= scene.items.size(); ++i) {
        // Relies on the marks being in ascending order of `at`, as `make_scene` writes them.
        for (; mark < scene.layers.size() && scene.layers[mark].at == i; ++mark) {
            if (scene.layers[mark].mode) {
                open.emplace_back();
                open.back().mode = *scene.layers[mark].mode;
            } else if (open.size() > 1) {
                close();
            }
        }
        if (i == scene.items.size()) break;
        // Taken only after the marks are handled, since opening a layer can reallocate `open` and
        // closing one removes its last element.
        Open& cur = open.back();
        switch (scene.items[i].kind) {
            case Item::Kind::Fill:
                cur.list.render_shape(shapes[i], transform_of ? transform_of(fill) : identity);
                ++fill;
                break;
            case Item::Kind::MaskPush:
                cur.list.push_mask();
                cur.list.render_shape(shapes[i], identity);
                cur.list.activate_mask();
                ++cur.masks;
                break;
            case Item::Kind::MaskPop:
                // With no mask of its own, a layer cannot close this clip, so the pop is kept for
                // `close`. The root has no outer list to defer to and pops at once.
                if (cur.masks > 0 || open.size() == 1) pop(cur, i);
                else cur.late_pops.push_back(i);
                break;
        }
    }
    while (open.size() > 1) close();
    // The explicit move is needed: a member of a vector element is not moved implicitly on return.
    return std::move(open.front().list);
}

}  // namespace bench_scene::swf_shapes
