/*
 * Mirrors drawing calls into a RenderContext and a cairo context, then measures how far the two
 * results differ. Both takes a transform, then a paint, then fills, strokes, clips and layers, and
 * passes each on in the form its renderer expects. Clips and layers nest, so they must be popped
 * in the reverse order of their pushes, before the pictures are read. ours and theirs return the
 * pictures in one common byte layout, which compare splits into edge and interior pixels and
 * dump_png can write out. Bitmap supplies one image to both renderers.
 */
#pragma once
// Draws one scene twice: with the strip rasterizer's render context and with
// cairo, so that the two pictures can be compared pixel by pixel.
#include <cairo.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "strata/cpu/render_context.hpp"

namespace scene_test {

namespace sc = strata_common;
using sc::curve::Affine;
using sc::curve::BezPath;
using sc::curve::PathElKind;
using strata_cpu::RenderContext;

// A gradient stop. Cairo takes stop colours unpremultiplied, and rgba is handed to it as it
// stands.
struct Stop {
    float offset;
    std::array<float, 4> rgba;
};

// An axis-aligned rectangle as a closed path.
inline BezPath box(double x0, double y0, double x1, double y1) {
    // With y pointing down, x0 < x1 and y0 < y1, the contour runs clockwise. Swapping one pair of
    // coordinates reverses it, which matters when boxes are nested under the nonzero rule.
    BezPath p;
    p.move_to({x0, y0});
    p.line_to({x1, y0});
    p.line_to({x1, y1});
    p.line_to({x0, y1});
    p.close_path();
    return p;
}

// Sets the paint of a bare context. Unlike Both::color it does not snap channels to whole bytes,
// and it leaves paint_transform alone.
inline void solid(RenderContext& c, float r, float g, float b, float a = 1.0f) {
    c.paint = std::array<float, 4>{r, g, b, a};
}

inline cairo_extend_t cairo_extend(sc::Extend e) {
    return e == sc::Extend::Pad      ? CAIRO_EXTEND_PAD
           : e == sc::Extend::Repeat ? CAIRO_EXTEND_REPEAT
                                     : CAIRO_EXTEND_REFLECT;
}

// Blend modes are separable up to Exclusion; the last four map to cairo's HSL operators. The
// return after the switch covers values that match no enumerator.
inline cairo_operator_t cairo_mix(sc::Mix m) {
    switch (m) {
        case sc::Mix::Normal: return CAIRO_OPERATOR_OVER;
        case sc::Mix::Multiply: return CAIRO_OPERATOR_MULTIPLY;
        case sc::Mix::Screen: return CAIRO_OPERATOR_SCREEN;
        case sc::Mix::Overlay: return CAIRO_OPERATOR_OVERLAY;
        case sc::Mix::Darken: return CAIRO_OPERATOR_DARKEN;
        case sc::Mix::Lighten: return CAIRO_OPERATOR_LIGHTEN;
        case sc::Mix::ColorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
        case sc::Mix::ColorBurn: return CAIRO_OPERATOR_COLOR_BURN;
        case sc::Mix::HardLight: return CAIRO_OPERATOR_HARD_LIGHT;
        case sc::Mix::SoftLight: return CAIRO_OPERATOR_SOFT_LIGHT;
        case sc::Mix::Difference: return CAIRO_OPERATOR_DIFFERENCE;
        case sc::Mix::Exclusion: return CAIRO_OPERATOR_EXCLUSION;
        case sc::Mix::Hue: return CAIRO_OPERATOR_HSL_HUE;
        case sc::Mix::Saturation: return CAIRO_OPERATOR_HSL_SATURATION;
        case sc::Mix::Color: return CAIRO_OPERATOR_HSL_COLOR;
        case sc::Mix::Luminosity: return CAIRO_OPERATOR_HSL_LUMINOSITY;
    }
    return CAIRO_OPERATOR_OVER;
}

// Both sides order the six numbers by column: x' = c[0]x + c[2]y + c[4] and y' = c[1]x + c[3]y +
// c[5].
inline cairo_matrix_t cairo_of(const Affine& a) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, a.c[0], a.c[1], a.c[2], a.c[3], a.c[4], a.c[5]);
    return m;
}

// A premultiplied RGBA8 pixmap and the same pixels as a cairo surface.
struct Bitmap {
    std::shared_ptr<sc::Pixmap> pixmap;
    cairo_surface_t* surface = nullptr;
    // The destructor gives up the one reference held on surface, so a copy would release it twice.
    Bitmap(const Bitmap&) = delete;
    // premul holds w * h pixels row by row, with colour channels already multiplied by alpha,
    // since neither copy converts them.
    explicit Bitmap(int w, int h, const std::vector<std::array<std::uint8_t, 4>>& premul) {
        pixmap = std::make_shared<sc::Pixmap>();
        pixmap->width = static_cast<std::uint16_t>(w);
        pixmap->height = static_cast<std::uint16_t>(h);
        pixmap->may_have_transparency = false;
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_surface_flush(surface);
        auto* data = cairo_image_surface_get_data(surface);
        // Cairo may pad its rows, so they are addressed by stride and not by w * 4.
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const auto& p = premul[static_cast<std::size_t>(y * w + x)];
                // Red goes in the low byte here, while cairo's ARGB32 has blue there. The pixel
                // {1, 2, 3, 255} becomes 0xFF030201 in the pixmap and 0xFF010203 in the surface.
                pixmap->buf.push_back(p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24);
                if (p[3] != 255) pixmap->may_have_transparency = true;
                auto* px = reinterpret_cast<std::uint32_t*>(data + y * stride) + x;
                *px = std::uint32_t{p[3]} << 24 | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
            }
        // Cairo must be told about pixels written behind its back, or it may go on using what it
        // cached.
        cairo_surface_mark_dirty(surface);
    }
    ~Bitmap() { cairo_surface_destroy(surface); }
};

// Holds the state that must agree between the renderers. transform_ and source_ remember what
// cairo's save, restore and group calls would otherwise lose, and three stacks keep one entry for
// each open layer.
class Both {
public:
    int w, h;
    RenderContext ctx;
    cairo_surface_t* surf;
    cairo_t* cr;

    Both(int width, int height, sc::simd::Level level)
        : w(width),
          h(height),
          ctx(RenderContext::new_with(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 1, level)),
          surf(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
          cr(cairo_create(surf)) {}
    ~Both() {
        if (source_) cairo_pattern_destroy(source_);
        cairo_destroy(cr);
        cairo_surface_destroy(surf);
    }

    // Cairo receives the matrix only at the next draw or paint change. It ties a pattern to the
    // matrix in force when the pattern is set as source, so set the transform before a gradient or
    // an image.
    void set_transform(const Affine& a) {
        ctx.transform = a;
        transform_ = a;
    }
    // Channels are snapped to whole bytes so that both renderers start from
    // the same 8-bit colour (cairo truncates 16-bit colours to 8 bits).
    void color(float r, float g, float b, float a) {
        // For example, 0.5 becomes 127.5, rounds to 128, and both sides are given 128 / 255.
        auto snap = [](float v) { return std::round(v * 255.0f) / 255.0f; };
        r = snap(r), g = snap(g), b = snap(b), a = snap(a);
        ctx.paint = std::array<float, 4>{r, g, b, a};
        set_source(cairo_pattern_create_rgba(r, g, b, a));
    }
    // The points are in user space. ctx.paint has to be assigned before set_source, which looks at
    // it to decide whether paint_transform is reset.
    void linear(sc::curve::Point p0, sc::curve::Point p1, std::vector<Stop> stops, sc::Extend e) {
        strata_cpu::GradientPaint g{strata_cpu::LinearGeometry{p0, p1}, gradient(stops, e)};
        ctx.paint = g;
        auto* p = cairo_pattern_create_linear(p0.x, p0.y, p1.x, p1.y);
        add_stops(p, stops, e);
        set_source(p);
    }
    void radial(sc::curve::Point c0, double r0, sc::curve::Point c1, double r1, std::vector<Stop> stops, sc::Extend e) {
        strata_cpu::GradientPaint g{strata_cpu::RadialGeometry{c0, r0, c1, r1}, gradient(stops, e)};
        ctx.paint = g;
        auto* p = cairo_pattern_create_radial(c0.x, c0.y, r0, c1.x, c1.y, r1);
        add_stops(p, stops, e);
        set_source(p);
    }
    // image_to_user maps texel space to user space.
    void image(const Bitmap& bm, const Affine& image_to_user, sc::Extend e, sc::ImageQuality q) {
        strata_cpu::ImagePaint ip;
        ip.source = std::shared_ptr<const sc::Pixmap>(bm.pixmap);
        ip.x_extend = ip.y_extend = e;
        ip.quality = q;
        ctx.paint = ip;
        ctx.paint_transform = image_to_user;
        auto* p = cairo_pattern_create_for_surface(bm.surface);
        cairo_matrix_t m = cairo_of(image_to_user);
        // Cairo's pattern matrix runs from user space to texels, the opposite way, so it is
        // inverted. An image drawn at twice its size needs a scale of 0.5 here, and a matrix with
        // no inverse cannot be used.
        cairo_matrix_invert(&m);
        cairo_pattern_set_matrix(p, &m);
        cairo_pattern_set_extend(p, cairo_extend(e));
        // Low quality samples the nearest texel; other qualities are compared with cairo's
        // bilinear filter.
        cairo_pattern_set_filter(p, q == sc::ImageQuality::Low ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
        set_source(p);
    }

    // The rule is set on both sides at each fill, because each keeps the last one it was given.
    void fill(const BezPath& path, sc::FillRule rule = sc::FillRule::NonZero) {
        ctx.fill_rule = rule;
        ctx.fill_path(path.elements());
        emit(path);
        cairo_set_fill_rule(cr, rule == sc::FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
    }
    void fill_rect(double x0, double y0, double x1, double y1) {
        ctx.fill_rect(x0, y0, x1, y1);
        apply_matrix();
        // Cairo wants a width and a height where the context takes two corners. The path is built
        // without emit, so the matrix is applied separately.
        cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
    }
    // Cairo has one cap for both ends and takes it from start_cap, and no dash pattern is passed
    // to it. Pictures are comparable only for strokes with equal caps and no dashes.
    void stroke(const BezPath& path, const sc::curve::Stroke& s) {
        ctx.stroke = s;
        ctx.stroke_path(path.elements());
        emit(path);
        cairo_set_line_width(cr, s.width);
        cairo_set_miter_limit(cr, s.miter_limit);
        cairo_set_line_join(cr, s.join == sc::curve::Join::Miter   ? CAIRO_LINE_JOIN_MITER
                                : s.join == sc::curve::Join::Round ? CAIRO_LINE_JOIN_ROUND
                                                                   : CAIRO_LINE_JOIN_BEVEL);
        cairo_set_line_cap(cr, s.start_cap == sc::curve::Cap::Butt    ? CAIRO_LINE_CAP_BUTT
                               : s.start_cap == sc::curve::Cap::Round ? CAIRO_LINE_CAP_ROUND
                                                                      : CAIRO_LINE_CAP_SQUARE);
        // Cairo scales the pen by the matrix in force at this call, which emit has set, so the
        // width is in user space.
        cairo_stroke(cr);
    }
    void push_clip(const BezPath& path, sc::FillRule rule = sc::FillRule::NonZero) {
        // The dispatcher is called directly and so is handed the full transform, while cairo
        // transforms the path through the matrix emit sets.
        ctx.dispatcher->push_clip_path(path.elements(), rule, ctx.effective_transform(), std::nullopt);
        cairo_save(cr);
        emit(path);
        cairo_set_fill_rule(cr, rule == sc::FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_clip(cr);
    }
    void pop_clip() {
        ctx.dispatcher->pop_clip_path();
        cairo_restore(cr);
        // cairo_restore also brings back the matrix and source from the time of the push. A paint
        // or transform chosen inside the clip stays current in ctx, so cairo has to be given it
        // again.
        restore_state();
    }
    // Cairo draws into a group from here on. It learns the blend mode only when the group is
    // painted back, so the mode waits on mix_ until pop_layer.
    void push_layer(sc::Mix mix) {
        ctx.push_layer(sc::BlendMode{mix, sc::Compose::SrcOver});
        opacity_.push_back(1.0f);
        layer_clip_.push_back(nullptr);
        cairo_push_group(cr);
        mix_.push_back(mix);
    }
    // A layer clipped by a path (normal mix).
    void push_clip_layer(const BezPath& clip, float opacity) {
        const Affine e = ctx.effective_transform();
        // This layer bypasses ctx.push_layer but is closed through ctx.pop_layer, so the stack of
        // root transforms is extended here with a copy of its top.
        ctx.root_transforms.push_back(ctx.root_transforms.back());
        ctx.dispatcher->push_layer(std::optional(clip.elements()), sc::FillRule::NonZero, e, sc::BlendMode{}, opacity,
                                   std::nullopt, nullptr, nullptr);
        opacity_.push_back(opacity);
        layer_clip_.push_back(&clip);
        cairo_push_group(cr);
        mix_.push_back(sc::Mix::Normal);
    }
    void pop_layer() {
        ctx.pop_layer();
        cairo_pop_group_to_source(cr);
        // The operator is set after the group is popped, because popping restores the state saved
        // when the group began and would undo it.
        cairo_set_operator(cr, cairo_mix(mix_.back()));
        if (layer_clip_.back()) {
            // The save and restore confine the clip to this one paint. The group is already the
            // source and stays tied to its place, so the identity matrix does not move it.
            cairo_save(cr);
            emit(*layer_clip_.back());
            cairo_clip(cr);
            cairo_identity_matrix(cr);
            cairo_paint_with_alpha(cr, opacity_.back());
            cairo_restore(cr);
        } else {
            cairo_paint_with_alpha(cr, opacity_.back());
        }
        // Later draws must blend normally again, and the operator was set outside the save above.
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        mix_.pop_back();
        opacity_.pop_back();
        layer_clip_.pop_back();
        // The group is still cairo's source at this point; this puts the current paint and matrix
        // back.
        restore_state();
    }

    // Our picture: premultiplied RGBA bytes.
    std::vector<std::uint8_t> ours() {
        // The buffer starts as 0xcd, so a pixel that rasterize fails to write, even an empty one,
        // differs from cairo's cleared surface.
        std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4, 0xcd);
        strata_cpu::ImageRegistry reg;
        ctx.rasterize(px, reg);
        return px;
    }
    // Cairo's picture as premultiplied RGBA bytes.
    std::vector<std::uint8_t> theirs() {
        // Drawing that cairo has still pending must reach memory before the bytes are read.
        cairo_surface_flush(surf);
        const auto* data = cairo_image_surface_get_data(surf);
        const int stride = cairo_image_surface_get_stride(surf);
        std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
                auto* o = &px[(static_cast<std::size_t>(y) * w + x) * 4];
                // Unpacks a native-endian ARGB word, so 0x80400000 becomes the bytes 64, 0, 0,
                // 128.
                o[0] = (v >> 16) & 0xff;
                o[1] = (v >> 8) & 0xff;
                o[2] = v & 0xff;
                o[3] = v >> 24;
            }
        return px;
    }

private:
    Affine transform_;
    cairo_pattern_t* source_ = nullptr;
    std::vector<sc::Mix> mix_;
    std::vector<float> opacity_;
    // Null for a layer without a clip path; otherwise a pointer to the caller's path, not owned.
    std::vector<const BezPath*> layer_clip_;

    static sc::Gradient gradient(const std::vector<Stop>& stops, sc::Extend e) {
        sc::Gradient g;
        g.extend = e;
        for (const auto& s : stops) g.stops.push_back({s.offset, s.rgba});
        return g;
    }
    static void add_stops(cairo_pattern_t* p, const std::vector<Stop>& stops, sc::Extend e) {
        for (const auto& s : stops)
            cairo_pattern_add_color_stop_rgba(p, s.offset, s.rgba[0], s.rgba[1], s.rgba[2], s.rgba[3]);
        cairo_pattern_set_extend(p, cairo_extend(e));
    }
    // Takes ownership of p. The old pattern can be released first because cairo holds its own
    // reference to the source in use.
    void set_source(cairo_pattern_t* p) {
        if (source_) cairo_pattern_destroy(source_);
        source_ = p;
        // An image sets its own paint_transform; other paints reset it, so one left by an earlier
        // image does not carry over.
        if (!std::holds_alternative<strata_cpu::ImagePaint>(ctx.paint)) ctx.paint_transform = Affine::identity();
        restore_state();
    }
    void apply_matrix() {
        cairo_matrix_t m = cairo_of(transform_);
        cairo_set_matrix(cr, &m);
    }
    // The matrix goes first, since cairo_set_source ties the pattern to the matrix in force at
    // that moment.
    void restore_state() {
        apply_matrix();
        if (source_) cairo_set_source(cr, source_);
    }
    // Replaces cairo's current path with this one under the current transform, leaving the caller
    // to fill, stroke or clip it.
    void emit(const BezPath& path) {
        apply_matrix();
        cairo_new_path(cr);
        sc::curve::Point cur{};
        for (const auto& el : path.elements()) {
            switch (el.kind) {
                case PathElKind::MoveTo:
                    cairo_move_to(cr, el.p[0].x, el.p[0].y);
                    cur = el.p[0];
                    break;
                case PathElKind::LineTo:
                    cairo_line_to(cr, el.p[0].x, el.p[0].y);
                    cur = el.p[0];
                    break;
                case PathElKind::QuadTo: {
                    // Cairo has no quadratics, so the curve is raised to the cubic of the same
                    // shape, its controls two thirds of the way from each end to the quadratic's
                    // control. From (0, 0) by (3, 3) to (6, 0) they are (2, 2) and (4, 2).
                    const auto c1 = cur + (el.p[0] - cur) * (2.0 / 3.0);
                    const auto c2 = el.p[1] + (el.p[0] - el.p[1]) * (2.0 / 3.0);
                    cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, el.p[1].x, el.p[1].y);
                    cur = el.p[1];
                    break;
                }
                case PathElKind::CurveTo:
                    cairo_curve_to(cr, el.p[0].x, el.p[0].y, el.p[1].x, el.p[1].y, el.p[2].x, el.p[2].y);
                    cur = el.p[2];
                    break;
                case PathElKind::ClosePath: cairo_close_path(cr); break;
            }
        }
    }
};

// Differences between two pictures: edge pixels are those whose 3 x 3
// neighbourhood changes by more than `edge_step` in either picture.
struct DiffStats {
    // Differences are in byte steps from 0 to 255, taking the channel that differs most in a
    // pixel.
    int max_interior = 0;
    int max_edge = 0;
    double mean_edge = 0;
    std::size_t edge_pixels = 0, interior_pixels = 0;
    // The interior pixel with the largest difference; it stays at -1, -1 when the interior matches
    // exactly.
    int worst_x = -1, worst_y = -1;
};

// Writes a picture as a PNG (debugging aid, used when SCENE_DUMP is set).
inline void dump_png(const std::vector<std::uint8_t>& px, int w, int h, const char* path) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    auto* d = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            reinterpret_cast<std::uint32_t*>(d + y * stride)[x] =
                std::uint32_t{p[3]} << 24 | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
        }
    cairo_surface_mark_dirty(s);
    cairo_surface_write_to_png(s, path);
    cairo_surface_destroy(s);
}

// Separates edges, where two rasterizers may round coverage differently, from flat areas, where a
// difference points to colour or blending. Both pictures must hold w * h * 4 bytes.
inline DiffStats compare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int w, int h,
                         int edge_step = 24) {
    auto at = [&](const std::vector<std::uint8_t>& p, int x, int y, int c) {
        return static_cast<int>(p[(static_cast<std::size_t>(y) * w + x) * 4 + c]);
    };
    auto is_edge = [&](const std::vector<std::uint8_t>& p, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                // Neighbours beyond the picture are skipped, so the border alone does not make a
                // pixel an edge.
                if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                for (int c = 0; c < 4; ++c)
                    if (std::abs(at(p, nx, ny, c) - at(p, x, y, c)) > edge_step) return true;
            }
        return false;
    };
    DiffStats s;
    double sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int d = 0;
            for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(at(a, x, y, c) - at(b, x, y, c)));
            // Asking both pictures counts an edge that lies a pixel apart in them as edge on
            // either side.
            if (is_edge(a, x, y) || is_edge(b, x, y)) {
                ++s.edge_pixels;
                s.max_edge = std::max(s.max_edge, d);
                sum += d;
            } else {
                ++s.interior_pixels;
                // The comparison is strict, so among equal differences the first in row order is
                // the one reported.
                if (d > s.max_interior) {
                    s.max_interior = d;
                    s.worst_x = x;
                    s.worst_y = y;
                }
            }
        }
    // A picture without edges would divide by zero, so its mean is given as 0.
    s.mean_edge = s.edge_pixels ? sum / static_cast<double>(s.edge_pixels) : 0.0;
    return s;
}

}  // namespace scene_test
