/*
 * Builds small scenes for SDraw and, separately, for cairo, so that the two pictures can be
 * compared. Path and paint specs go through shape() into ShapeData, a command list refers to
 * those, and draw() runs the list through a fresh handler and returns premultiplied RGBA bytes. On
 * the other side Cairo takes the same BezPath with an Affine, and its pixels() unpacks to the same
 * byte layout. Matrices hold translations in twips and Affine holds pixels, so affine() links the
 * two sides. Memory state is process-wide, so memory_is_fine() has to run before a test that
 * counts on something being kept.
 */
#pragma once
// Scenes for the strip-rasterizer command handler: shapes, bitmaps and command
// lists made by hand, drawn through SDraw, and the same scenes drawn by cairo.
#include <cairo.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "memory/memory_ceiling.hpp"
#include "memory/refusal_window.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"
#include "render/software/path/shape_data.hpp"
#include "render/software/strip/ramps.hpp"
#include "render/software/strip/sdraw.hpp"
#include "render/software/strip/strata_front.hpp"
#include "render/software/strip/strip_cache.hpp"
#include "strata/cpu/tests/scene_both.hpp"

namespace sdraw_test {

namespace pr = pennon_render;
namespace prs = pennon_render_software;
namespace sc = strata_common;
using prs::strata::SDraw;
using sc::curve::Affine;
using sc::curve::BezPath;
using sc::curve::PathEl;
using sc::curve::PathElKind;
using sc::curve::Point;

// Memory is fine: no refusal window, no ceiling passed, the strip cache not short
// (kept stores keep nothing otherwise, whatever an earlier test left).
inline void memory_is_fine() {
    pennon_memory::refusal::testing::reset();
    pennon_memory::memory_ceiling::set_level(0);
    pennon_render_software::strip_cache::set_short(false);
}

// Pixels of a matrix's translation become whole twips.
inline pr::Matrix matrix(float a, float b, float c, float d, double tx_px, double ty_px) {
    // A pixel is 20 twips and lround takes halves away from zero, so 1.5 px is stored as 30 twips,
    // while 0.02 px (0.4 twips) is lost and becomes 0.
    pr::Matrix m;
    m.a = a, m.b = b, m.c = c, m.d = d;
    m.tx = swf::Twips{static_cast<std::int32_t>(std::lround(tx_px * 20))};
    m.ty = swf::Twips{static_cast<std::int32_t>(std::lround(ty_px * 20))};
    return m;
}
inline pr::Matrix translate(double x, double y) { return matrix(1, 0, 0, 1, x, y); }
inline Affine affine(const pr::Matrix& m) { return Affine{{m.a, m.b, m.c, m.d, m.tx.get() / 20.0, m.ty.get() / 20.0}}; }
inline pr::Transform transform(const pr::Matrix& m, swf::ColorTransform ct = {}) {
    pr::Transform t;
    t.matrix = m;
    t.color_transform = ct;
    return t;
}
inline swf::ColorTransform color_transform(std::array<std::int16_t, 4> mult, std::array<std::int16_t, 4> add) {
    // Multipliers are raw fixed-point bits, so 256 leaves a channel as it is and 128 halves it.
    // Adds are plain channel steps, not fixed point.
    swf::ColorTransform ct;
    ct.r_multiply = swf::Fixed8::from_bits(mult[0]);
    ct.g_multiply = swf::Fixed8::from_bits(mult[1]);
    ct.b_multiply = swf::Fixed8::from_bits(mult[2]);
    ct.a_multiply = swf::Fixed8::from_bits(mult[3]);
    ct.r_add = add[0], ct.g_add = add[1], ct.b_add = add[2], ct.a_add = add[3];
    return ct;
}

// Fill paths carry no close verbs (fills close their subpaths themselves).
inline prs::raster::Path shape_path(const BezPath& p, bool closes = true) {
    // Coordinates narrow from double to float here. The path has to be one the builder accepts, as
    // the result of finish() is dereferenced directly.
    prs::raster::PathBuilder b;
    auto pt = [](Point q) { return prs::raster::Point{static_cast<float>(q.x), static_cast<float>(q.y)}; };
    for (const auto& el : p.elements()) {
        switch (el.kind) {
            case PathElKind::MoveTo: b.move_to(pt(el.p[0])); break;
            case PathElKind::LineTo: b.line_to(pt(el.p[0])); break;
            case PathElKind::QuadTo: b.quad_to(pt(el.p[0]), pt(el.p[1])); break;
            case PathElKind::CurveTo: b.cubic_to(pt(el.p[0]), pt(el.p[1]), pt(el.p[2])); break;
            case PathElKind::ClosePath:
                if (closes) b.close();
                break;
        }
    }
    return *std::move(b).finish();
}

inline prs::raster::Rect bounds_of(const prs::raster::Path& p, float grow = 0) {
    const auto b = p.bounds();
    return {b.left - grow, b.top - grow, b.right + grow, b.bottom + grow};
}

inline prs::PaintSource color_source(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    return prs::PaintSource{swf::Color{r, g, b, a}};
}

// A two-stop gradient placed by `to_shape` (gradient square to shape pixels).
inline prs::PaintSource gradient_source(std::optional<float> focal, swf::Color c0, swf::Color c1,
                                        const Affine& to_shape, prs::raster::Spread spread = prs::raster::Spread::Pad) {
    prs::GradientData g;
    // The presence of a focal point chooses the kind: nullopt makes a linear gradient, while 0.0f
    // makes a radial one centred in the square.
    g.focal = focal;
    g.linear = !focal;
    g.stops = {{0.0f, c0}, {1.0f, c1}};
    g.spread = spread;
    // Affine lists a, b, c, d and the target takes a, c, b, d, so elements 1 and 2 change places.
    // A pure scale would hide a mix-up, as both are 0.
    g.transform = {static_cast<float>(to_shape.c[0]), static_cast<float>(to_shape.c[2]),
                   static_cast<float>(to_shape.c[1]), static_cast<float>(to_shape.c[3]),
                   static_cast<float>(to_shape.c[4]), static_cast<float>(to_shape.c[5])};
    g.ramps = std::make_shared<prs::strata::KeptRamps>();
    return prs::PaintSource{std::move(g)};
}

struct FillSpec {
    BezPath path;
    prs::PaintSource source;
    pr::FillRule rule = pr::FillRule::NonZero;
};
struct StrokeSpec {
    BezPath path;
    prs::PaintSource source;
    float width = 1;
    prs::raster::Cap cap = prs::raster::Cap::Round;
    prs::raster::Join join = prs::raster::Join::round();
    bool hinted = true;
    pr::LineScaleMode scale = pr::LineScaleMode::Both;
};

inline std::shared_ptr<prs::ShapeData> shape(std::vector<FillSpec> fills, std::vector<StrokeSpec> strokes = {}) {
    // Shapes get distinct ids for the life of the process, counted up from 1048576. The counter is
    // atomic, so two threads building shapes cannot take the same id.
    static std::atomic<std::uint64_t> ids{1u << 20};
    auto s = std::make_shared<prs::ShapeData>();
    s->id = ids.fetch_add(1);
    for (auto& f : fills) {
        auto p = shape_path(f.path, false);
        const auto b = bounds_of(p);
        s->items.push_back(prs::Item{
            prs::Item::Fill{std::move(p), b, std::make_shared<prs::strata::KeptPath>(), f.rule, std::move(f.source)}});
    }
    for (auto& st : strokes) {
        auto p = shape_path(st.path);
        const auto b = bounds_of(p, st.width / 2);
        prs::Item::Stroke k{std::move(p), b,        std::move(st.source), st.width, st.scale, st.cap, st.cap,
                            st.join,      st.hinted};
        s->items.push_back(prs::Item{std::move(k)});
    }
    // The summary's bounds as registration gives them: the items' in twips.
    if (!s->items.empty()) {
        // The union starts from the first item and not from an empty rectangle at the origin: a
        // lone shape spanning 10 to 20 would otherwise get bounds of 0 to 20.
        prs::raster::Rect u = s->items.front().bounds();
        for (const auto& item : s->items) {
            const auto& b = item.bounds();
            u = {std::min(u.left, b.left), std::min(u.top, b.top), std::max(u.right, b.right),
                 std::max(u.bottom, b.bottom)};
        }
        auto twips = [](float px) { return swf::Twips::from_pixels(px); };
        // The order is left, right, top, bottom, unlike the left, top, right, bottom of the raster
        // rectangles.
        s->summary.bounds = {twips(u.left), twips(u.right), twips(u.top), twips(u.bottom)};
    }
    return s;
}

// A software bitmap of straight RGBA pixels.
inline pr::BitmapHandle bitmap(std::uint32_t w, std::uint32_t h, const std::vector<std::array<std::uint8_t, 4>>& px) {
    std::vector<std::uint8_t> data;
    for (const auto& p : px) data.insert(data.end(), p.begin(), p.end());
    return *prs::register_bitmap(pr::Bitmap::make(w, h, pr::BitmapFormat::Rgba, std::move(data)));
}

// A checkered, gradient-tinted opaque test picture.
inline std::vector<std::array<std::uint8_t, 4>> checker(std::uint32_t w, std::uint32_t h, std::uint8_t alpha = 255) {
    std::vector<std::array<std::uint8_t, 4>> px;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            // Cells are 4 pixels wide and the xor alternates them: (4, 0) gives 1 ^ 0 and is on,
            // (4, 4) gives 1 ^ 1 and is off. The ramps wrap in eight bits on larger pictures:
            // green at y = 44 is 260, stored as 4.
            const bool on = ((x / 4) ^ (y / 4)) & 1;
            px.push_back({static_cast<std::uint8_t>(on ? 230 : 20 + 3 * x), static_cast<std::uint8_t>(40 + 5 * y),
                          static_cast<std::uint8_t>(on ? 60 : 200), alpha});
        }
    return px;
}

struct DrawOptions {
    sc::simd::Level level = sc::simd::detect();
    std::uint8_t quality = 2;
    bool transparent = false;
};

// Draws a list through a fresh handler and context; premultiplied RGBA bytes.
inline std::vector<std::uint8_t> draw(pr::CommandList list, int w, int h, DrawOptions o = {}) {
    std::set<std::string> warned;
    auto ctx =
        strata_cpu::RenderContext::new_with(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), 0, o.level);
    // Has to be set before the context is moved into the handler. With this threshold a pixel is
    // either drawn or not, so quality 0 leaves no partly covered edges.
    if (o.quality == 0) ctx.aliasing_threshold = 128;
    SDraw handler(std::move(ctx), prs::strata::Refs{nullptr, &warned, {0, o.level}}, 0, 0,
                  static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), o.quality, o.transparent,
                  o.transparent ? 2 : 0);
    std::move(list).execute(handler);
    // A list that ends in a run of flat silhouettes leaves that run's layer open, and it has to be
    // closed before the picture is rasterized.
    handler.close_run();
    const auto pm = prs::strata::rasterize_picture(handler.ctx);
    std::vector<std::uint8_t> out(pm->buf.size() * 4);
    std::memcpy(out.data(), pm->buf.data(), out.size());
    return out;
}

// ---- cairo ----

struct Cairo {
    int w, h;
    cairo_surface_t* surf;
    cairo_t* cr;
    Cairo(int width, int height)
        : w(width),
          h(height),
          surf(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
          cr(cairo_create(surf)) {}
    ~Cairo() {
        cairo_destroy(cr);
        cairo_surface_destroy(surf);
    }
    Cairo(const Cairo&) = delete;

    void path(const BezPath& p, const Affine& t) {
        // Points are mapped by t before cairo sees them and the context matrix stays identity, so
        // t has no effect on line widths or on the source pattern.
        cairo_identity_matrix(cr);
        cairo_new_path(cr);
        Point cur{};
        for (const auto& el : p.elements()) {
            switch (el.kind) {
                case PathElKind::MoveTo: {
                    const Point q = t.apply(el.p[0]);
                    cairo_move_to(cr, q.x, q.y);
                    cur = el.p[0];
                    break;
                }
                case PathElKind::LineTo: {
                    const Point q = t.apply(el.p[0]);
                    cairo_line_to(cr, q.x, q.y);
                    cur = el.p[0];
                    break;
                }
                case PathElKind::QuadTo: {
                    // Cairo has no quadratic segment, so the curve is raised to an equal cubic
                    // whose controls lie two thirds of the way from each end to the quadratic's
                    // control. From (0, 0) over (3, 3) to (6, 0) they are (2, 2) and (4, 2).
                    const Point c1 = t.apply(cur + (el.p[0] - cur) * (2.0 / 3.0));
                    const Point c2 = t.apply(el.p[1] + (el.p[0] - el.p[1]) * (2.0 / 3.0));
                    const Point e = t.apply(el.p[1]);
                    cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, e.x, e.y);
                    cur = el.p[1];
                    break;
                }
                case PathElKind::CurveTo: {
                    const Point a = t.apply(el.p[0]), b = t.apply(el.p[1]), e = t.apply(el.p[2]);
                    cairo_curve_to(cr, a.x, a.y, b.x, b.y, e.x, e.y);
                    cur = el.p[2];
                    break;
                }
                case PathElKind::ClosePath: cairo_close_path(cr); break;
            }
        }
    }
    void rgba(swf::Color c) { cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0); }
    // Paints with whatever source was set last, so rgba(), gradient() or image() has to come
    // before it. cairo_fill also clears the path.
    void fill(const BezPath& p, const Affine& t, bool even_odd = false) {
        path(p, t);
        cairo_set_fill_rule(cr, even_odd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
    }
    // A gradient square placed by `device` (gradient space to device pixels).
    void gradient(std::optional<float> focal, swf::Color c0, swf::Color c1, const Affine& device) {
        // The gradient square runs from -16384 to 16384. A focal value of 0.5 puts the inner
        // circle, of radius 0, at x = 8192, with the outer circle around the origin.
        cairo_pattern_t* p = focal ? cairo_pattern_create_radial(*focal * 16384.0, 0, 0, 0, 0, 16384)
                                   : cairo_pattern_create_linear(-16384, 0, 16384, 0);
        cairo_pattern_add_color_stop_rgba(p, 0, c0.r / 255.0, c0.g / 255.0, c0.b / 255.0, c0.a / 255.0);
        cairo_pattern_add_color_stop_rgba(p, 1, c1.r / 255.0, c1.g / 255.0, c1.b / 255.0, c1.a / 255.0);
        cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
        set_pattern(p, device);
    }
    // Straight RGBA pixels placed by `device` (texels to device pixels).
    void image(std::uint32_t iw, std::uint32_t ih, const std::vector<std::array<std::uint8_t, 4>>& px,
               const Affine& device, bool smooth, bool repeat) {
        cairo_surface_t* img =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(iw), static_cast<int>(ih));
        cairo_surface_flush(img);
        auto* d = cairo_image_surface_get_data(img);
        const int stride = cairo_image_surface_get_stride(img);
        for (std::uint32_t y = 0; y < ih; ++y)
            for (std::uint32_t x = 0; x < iw; ++x) {
                const auto& p = px[y * iw + x];
                // Cairo stores premultiplied pixels, and adding 127 rounds to the nearest value:
                // 200 at alpha 128 gives (25600 + 127) / 255 = 100.
                auto pm = [&](int c) { return static_cast<std::uint32_t>((p[c] * p[3] + 127) / 255); };
                reinterpret_cast<std::uint32_t*>(d + y * stride)[x] =
                    std::uint32_t{p[3]} << 24 | pm(0) << 16 | pm(1) << 8 | pm(2);
            }
        cairo_surface_mark_dirty(img);
        cairo_pattern_t* pat = cairo_pattern_create_for_surface(img);
        cairo_surface_destroy(img);
        cairo_pattern_set_filter(pat, smooth ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
        // Cairo's default extend is transparent outside the surface, which would fade the border
        // texels under bilinear filtering; padding repeats the edge instead.
        cairo_pattern_set_extend(pat, repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
        set_pattern(pat, device);
    }
    void set_pattern(cairo_pattern_t* p, const Affine& device) {
        // Cairo wants the map from user space to pattern space, the opposite of device, hence the
        // inverse; device must be invertible.
        cairo_matrix_t m = scene_test::cairo_of(device);
        cairo_matrix_invert(&m);
        cairo_pattern_set_matrix(p, &m);
        cairo_set_source(cr, p);
        // Takes over the caller's reference: the context holds its own after cairo_set_source, and
        // the caller must not use p once this returns.
        cairo_pattern_destroy(p);
    }
    void stroke(const BezPath& p, const Affine& t, double width, cairo_line_cap_t cap, cairo_line_join_t join) {
        path(p, t);
        // The width is in device pixels, as path() left the context matrix at identity: under a t
        // that doubles sizes, a width of 3 still draws 3 pixels.
        cairo_set_line_width(cr, width);
        cairo_set_line_cap(cr, cap);
        cairo_set_line_join(cr, join);
        cairo_stroke(cr);
    }
    std::vector<std::uint8_t> pixels() {
        cairo_surface_flush(surf);
        const auto* data = cairo_image_surface_get_data(surf);
        const int stride = cairo_image_surface_get_stride(surf);
        std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
                auto* o = &px[(static_cast<std::size_t>(y) * w + x) * 4];
                // Premultiplied values are kept as they are, in the layout draw() returns: the
                // word 0x80402010 becomes the bytes 0x40, 0x20, 0x10, 0x80.
                o[0] = (v >> 16) & 0xff, o[1] = (v >> 8) & 0xff, o[2] = v & 0xff, o[3] = v >> 24;
            }
        return px;
    }
};

inline BezPath rect_path(double x0, double y0, double x1, double y1) {
    BezPath p;
    p.move_to({x0, y0});
    p.line_to({x1, y0});
    p.line_to({x1, y1});
    p.line_to({x0, y1});
    p.close_path();
    return p;
}

// Four quadratics with their controls on the corners of the box of half-side r. Between the axis
// points the outline bulges slightly past a circle: at 45 degrees it is about 1.06 r from the
// centre.
inline BezPath blob(double cx, double cy, double r) {
    BezPath p;
    p.move_to({cx + r, cy});
    p.quad_to({cx + r, cy + r}, {cx, cy + r});
    p.quad_to({cx - r, cy + r}, {cx - r, cy});
    p.quad_to({cx - r, cy - r}, {cx, cy - r});
    p.quad_to({cx + r, cy - r}, {cx + r, cy});
    p.close_path();
    return p;
}

}  // namespace sdraw_test
