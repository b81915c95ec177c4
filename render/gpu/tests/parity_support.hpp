#pragma once
// Pictures drawn by the GPU renderer (lavapipe) and the CPU renderer from the
// same command lists, and their comparison away from anti-aliased edges: the
// pixels some draw covers only partly on either renderer, found by drawing
// each draw's coverage alone, grown by one pixel.
#include "bench/common/scene_swf.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"
#include "render/software/backend/software_backend.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace pennon_render_gpu::parity {

using namespace pennon_render;
using Backend = GpuRenderBackend<PictureTarget>;
namespace scene = bench_scene::swf_shapes;
namespace bs = bench_scene;
namespace st = swf::types;

inline std::unique_ptr<Backend> make_gpu(std::uint32_t w, std::uint32_t h) {
    auto d = testing::open_descriptors();
    if (!d) return nullptr;
    auto made =
        Backend::create(d, PictureTarget(w, h, pennon_webgpu::TextureFormat::Rgba8Unorm), testing::fake_env({}));
    return made ? std::move(*made) : nullptr;
}

// Draws `commands` offscreen into a new transparent w x h bitmap and reads it back, tightly packed.
inline std::vector<std::uint8_t> draw(RenderBackend& backend, CommandList commands, std::uint32_t w, std::uint32_t h) {
    auto target = backend.create_empty_texture(w, h);
    if (!target) return {};
    auto sync = backend.render_offscreen(*target, std::move(commands), StageQuality::High, {0, 0, w, h});
    std::vector<std::uint8_t> out;
    if (!sync) return out;
    auto done =
        backend.resolve_sync_handle(std::move(sync), [&](std::span<const std::uint8_t> rows, std::uint32_t row) {
            for (std::uint32_t y = 0; y < h; ++y)
                out.insert(out.end(), rows.begin() + std::size_t{y} * row, rows.begin() + std::size_t{y} * row + w * 4);
        });
    if (!done) out.clear();
    return out;
}

inline Matrix scaled(double sx, double sy, double x, double y) {
    Matrix m;
    m.a = static_cast<float>(sx);
    m.d = static_cast<float>(sy);
    m.tx = swf::Twips{scene::tw(x)};
    m.ty = swf::Twips{scene::tw(y)};
    return m;
}

inline Transform placed(const Matrix& m) {
    Transform t;
    t.matrix = m;
    return t;
}

// A transform whose paint is opaque wherever it is drawn: what it leaves is coverage.
inline Transform covering(Transform t) {
    t.color_transform = swf::ColorTransform{};
    t.color_transform.a_multiply = swf::Fixed8::from_bits(0);
    t.color_transform.a_add = 255;
    return t;
}

inline bs::BezPath rect_path(double x0, double y0, double x1, double y1) {
    bs::BezPath p;
    p.move_to({x0, y0});
    p.line_to({x1, y0});
    p.line_to({x1, y1});
    p.line_to({x0, y1});
    p.close_path();
    return p;
}

// A linear gradient across p0 -> p1 with its stops (ratio, colour).
inline st::FillStyle linear_gradient(bs::Point p0, bs::Point p1, std::vector<st::GradientRecord> records,
                                     st::GradientInterpolation interpolation) {
    st::Gradient gr;
    gr.records = std::move(records);
    gr.interpolation = interpolation;
    const double vx = p1.x - p0.x, vy = p1.y - p0.y;
    gr.matrix.a = scene::fx(20 * vx / 32768);
    gr.matrix.b = scene::fx(20 * vy / 32768);
    gr.matrix.c = scene::fx(-20 * vy / 32768);
    gr.matrix.d = scene::fx(20 * vx / 32768);
    gr.matrix.tx = swf::Twips{scene::tw((p0.x + p1.x) / 2)};
    gr.matrix.ty = swf::Twips{scene::tw((p0.y + p1.y) / 2)};
    return st::FillStyle(st::LinearGradient{gr});
}

struct StrokeStyle {
    double width = 1;
    std::uint16_t flags = 0;  // joins and caps
    double miter_limit = 0;
};

// What pictures draw with on one backend: its bitmap, and the shapes it registered.
struct Kit {
    RenderBackend& backend;
    BitmapHandle bitmap;
    std::deque<st::FillStyle> fills;
    std::deque<st::LineStyle> lines;
    std::vector<ShapeHandle> scene_shapes;  // the bench scene's, registered once

    ShapeHandle fill(const bs::BezPath& path, const st::FillStyle& style) {
        fills.push_back(style);
        auto s = scene::shape_of(path, &fills.back(), nullptr, 0);
        scene::SceneBitmaps source(bitmap);
        return backend.register_shape(s, source);
    }
    ShapeHandle fill(const bs::BezPath& path, const bs::PaintSpec& paint) {
        return fill(path, scene::fill_style(paint));
    }
    ShapeHandle stroke(const bs::BezPath& path, const StrokeStyle& style, const st::FillStyle& paint) {
        st::LineStyle l;
        l.width = swf::Twips{scene::tw(style.width)};
        l.fill_style = paint;
        l.flags.bits = style.flags;
        l.miter_limit = swf::Fixed8::from_bits(static_cast<std::int16_t>(std::lround(style.miter_limit * 256)));
        lines.push_back(l);
        // Room for miters in the bounds.
        auto s = scene::shape_of(path, nullptr, &lines.back(), style.width * std::max(2.0, style.miter_limit));
        scene::SceneBitmaps source(bitmap);
        return backend.register_shape(s, source);
    }
};

// One draw of a picture (or a mask's push with its pop). `coverage`: draw only
// what it covers, opaquely and without masking.
struct Piece {
    std::function<void(Kit&, CommandList&, bool coverage)> add;
    std::optional<std::array<double, 4>> box;  // pixels it can reach, when known
};

struct Picture {
    std::string name;
    std::vector<Piece> pieces;
};

inline CommandList commands_of(const Picture& picture, Kit& kit) {
    CommandList l;
    for (const auto& p : picture.pieces) p.add(kit, l, false);
    return l;
}

// Pixels some draw covers only partly on any of `kits`' renderers, grown by one
// pixel (1 in the mask). Draws whose boxes keep apart are drawn together. The
// pixel loops read through plain pointers: test code is built without inlining,
// where each element access was a call (a quarter of the 1080p test's time).
inline std::vector<std::uint8_t> edge_pixels(const Picture& picture, std::initializer_list<Kit*> kits, std::uint32_t w,
                                             std::uint32_t h) {
    std::vector<std::vector<std::size_t>> layers;
    std::vector<std::vector<std::array<double, 4>>> boxes;
    for (std::size_t i = 0; i < picture.pieces.size(); ++i) {
        const auto& box = picture.pieces[i].box;
        std::size_t at = layers.size();
        if (box) {
            const auto g = std::array<double, 4>{(*box)[0] - 2, (*box)[1] - 2, (*box)[2] + 2, (*box)[3] + 2};
            for (std::size_t k = 0; k < layers.size() && at == layers.size(); ++k) {
                if (boxes[k].empty()) continue;
                const bool apart = std::all_of(boxes[k].begin(), boxes[k].end(), [&](const auto& o) {
                    return g[2] <= o[0] || o[2] <= g[0] || g[3] <= o[1] || o[3] <= g[1];
                });
                if (apart) at = k;
            }
            if (at == layers.size()) {
                layers.emplace_back();
                boxes.emplace_back();
            }
            boxes[at].push_back(g);
        } else {
            layers.emplace_back();
            boxes.emplace_back();
        }
        layers[at].push_back(i);
    }
    const std::size_t count = std::size_t{w} * h;
    std::vector<std::uint8_t> partial(count, 0);
    std::uint8_t* const part = partial.data();
    for (Kit* kit : kits)
        for (const auto& layer : layers) {
            CommandList l;
            for (std::size_t i : layer) picture.pieces[i].add(*kit, l, true);
            const auto px = draw(kit->backend, std::move(l), w, h);
            if (px.size() != count * 4) continue;
            const std::uint8_t* const rgba = px.data();
            for (std::size_t p = 0; p < count; ++p)
                if (rgba[p * 4 + 3] != 0 && rgba[p * 4 + 3] != 255) part[p] = 1;
        }
    std::vector<std::uint8_t> grown(count, 0);
    std::uint8_t* const out = grown.data();
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            if (!part[std::size_t{y} * w + x]) continue;
            for (std::uint32_t yy = y ? y - 1 : 0; yy <= std::min(y + 1, h - 1); ++yy)
                for (std::uint32_t xx = x ? x - 1 : 0; xx <= std::min(x + 1, w - 1); ++xx)
                    out[std::size_t{yy} * w + xx] = 1;
        }
    return grown;
}

struct Verdict {
    int largest_inside = 0;                // largest channel difference away from edges
    std::uint64_t inside = 0, over_2 = 0;  // pixels away from edges, those off by more than 2
    double worst_block = 0;                // largest difference of the means of a 16 x 16 block with edges
    std::array<std::uint32_t, 2> worst_at{};
    std::array<std::uint32_t, 2> largest_at{};
    bool within() const { return largest_inside <= 8 && over_2 * 100 < inside && worst_block <= 6; }
    std::string text() const {
        return "largest " + std::to_string(largest_inside) + " at " + std::to_string(largest_at[0]) + "," +
               std::to_string(largest_at[1]) + "; " + std::to_string(over_2) + " of " + std::to_string(inside) +
               " pixels off by more than 2; edge block means differ by up to " + std::to_string(worst_block) + " at " +
               std::to_string(worst_at[0]) + "," + std::to_string(worst_at[1]);
    }
};

// `gpu_pixels` and `cpu_pixels` hold w x h RGBA pixels, `edge_mask` w x h flags (edge_pixels).
inline Verdict compare(const std::vector<std::uint8_t>& gpu_pixels, const std::vector<std::uint8_t>& cpu_pixels,
                       const std::vector<std::uint8_t>& edge_mask, std::uint32_t w, std::uint32_t h) {
    Verdict v;
    const std::uint8_t* const gpu = gpu_pixels.data();
    const std::uint8_t* const cpu = cpu_pixels.data();
    const std::uint8_t* const edges = edge_mask.data();
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::size_t p = std::size_t{y} * w + x;
            if (edges[p]) continue;
            int worst = 0;
            for (std::size_t k = 0; k < 4; ++k) worst = std::max(worst, std::abs(gpu[p * 4 + k] - cpu[p * 4 + k]));
            ++v.inside;
            if (worst > 2) ++v.over_2;
            if (worst > v.largest_inside) {
                v.largest_inside = worst;
                v.largest_at = {x, y};
            }
        }
    for (std::uint32_t by = 0; by < h; by += 16)
        for (std::uint32_t bx = 0; bx < w; bx += 16) {
            // A block with edges in it, over all its pixels.
            std::array<double, 4> sum{};
            std::uint32_t n = 0;
            bool edged = false;
            for (std::uint32_t y = by; y < std::min(by + 16, h); ++y)
                for (std::uint32_t x = bx; x < std::min(bx + 16, w); ++x) {
                    const std::size_t p = std::size_t{y} * w + x;
                    edged = edged || edges[p] != 0;
                    ++n;
                    for (std::size_t k = 0; k < 4; ++k) sum[k] += int{gpu[p * 4 + k]} - int{cpu[p * 4 + k]};
                }
            if (!edged) continue;
            for (double s : sum)
                if (std::abs(s / n) > v.worst_block) {
                    v.worst_block = std::abs(s / n);
                    v.worst_at = {bx, by};
                }
        }
    return v;
}

}  // namespace pennon_render_gpu::parity
