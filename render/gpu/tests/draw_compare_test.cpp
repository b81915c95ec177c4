// Small pictures of each kind of draw, on the GPU and on the CPU renderer
// from the same command lists: rectangles, lines, bitmaps, colour transforms,
// solid, gradient and bitmap shapes, strokes and stencil masks.
#include "bench/common/scene_swf.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"
#include "render/software/backend/software_backend.hpp"

#include <cstdio>
#include <functional>
#include <string>

namespace pennon_render_gpu::draw_compare_test {
namespace {

using namespace pennon_render;
using Backend = GpuRenderBackend<PictureTarget>;
namespace scene = bench_scene::swf_shapes;
namespace bs = bench_scene;

// The target size every case shares. One picture is 96 * 64 * 4 = 24576 channel bytes, the count
// that the mean differences are taken over.
constexpr std::uint32_t W = 96, H = 64;

// Gives null when no descriptors can be opened or the backend can't be created, so the caller has
// to test the pointer before drawing.
std::unique_ptr<Backend> make_backend() {
    auto d = testing::open_descriptors();
    if (!d) return nullptr;
    auto made =
        Backend::create(d, PictureTarget(W, H, pennon_webgpu::TextureFormat::Rgba8Unorm), testing::fake_env({}));
    return made ? std::move(*made) : nullptr;
}

// Renders the list into a fresh texture and returns its pixels as tightly packed RGBA rows. A
// texture or render that fails gives an empty vector, which the caller's size check turns into a
// test failure.
std::vector<std::uint8_t> draw(RenderBackend& backend, CommandList commands, StageQuality quality) {
    auto target = backend.create_empty_texture(W, H);
    if (!target) return {};
    auto sync = backend.render_offscreen(*target, std::move(commands), quality, {0, 0, W, H});
    std::vector<std::uint8_t> out;
    if (!sync) return out;
    auto done =
        backend.resolve_sync_handle(std::move(sync), [&](std::span<const std::uint8_t> rows, std::uint32_t row) {
            // Rows are copied one at a time because the stride `row` may be longer than the 384
            // bytes of pixels in a row. Row 1 starts at byte `row`, not at 384, and any padding
            // after the pixels is dropped.
            for (std::uint32_t y = 0; y < H; ++y)
                out.insert(out.end(), rows.begin() + std::size_t{y} * row, rows.begin() + std::size_t{y} * row + W * 4);
        });
    EXPECT_TRUE(done.has_value());
    return out;
}

// Goes right, down, left and back, which is clockwise on screen when x0 < x1 and y0 < y1. Swapping
// x0 and x1 keeps the area but reverses the winding, and one of the mask cases depends on that.
bs::BezPath rect_path(double x0, double y0, double x1, double y1) {
    bs::BezPath p;
    p.move_to({x0, y0});
    p.line_to({x1, y0});
    p.line_to({x1, y1});
    p.line_to({x0, y1});
    p.close_path();
    return p;
}

bs::BezPath blob_path() {
    bs::BezPath p;
    p.move_to({20, 10});
    p.quad_to({60, -4}, {80, 24});
    p.quad_to({70, 60}, {36, 54});
    p.quad_to({4, 40}, {20, 10});
    p.close_path();
    return p;
}

// What a case draws with on one backend.
struct Kit {
    RenderBackend& backend;
    BitmapHandle bitmap;
    // A deque keeps pointers to its elements valid while more are pushed. shape_of is given the
    // address of the newest style, and a vector could move the earlier ones when it grows.
    std::deque<swf::types::FillStyle> fills;
    std::deque<swf::types::LineStyle> lines;
    // Registers the path with this kit's own backend and bitmap. The handle belongs to that
    // backend, so each case builds its shapes once for each kit.
    ShapeHandle fill(const bs::BezPath& path, const bs::PaintSpec& paint) {
        fills.push_back(scene::fill_style(paint));
        auto s = scene::shape_of(path, &fills.back(), nullptr, 0);
        scene::SceneBitmaps source(bitmap);
        return backend.register_shape(s, source);
    }
    ShapeHandle stroke(const bs::BezPath& path, double width, const bs::PaintSpec& paint) {
        swf::types::LineStyle l;
        l.width = swf::Twips{scene::tw(width)};
        l.fill_style = scene::fill_style(paint);
        lines.push_back(l);
        // A stroke reaches half its width to either side of the path: 1.5 px for the 3 px stroke.
        auto s = scene::shape_of(path, nullptr, &lines.back(), width / 2);
        scene::SceneBitmaps source(bitmap);
        return backend.register_shape(s, source);
    }
};

// Sets scale and translation only. With draw_rect the scale acts as the size in pixels, so
// scaled(40, 30, 10, 12) covers 10..50 x 12..42; with bitmaps and shapes it is a factor.
Matrix scaled(float sx, float sy, double x, double y) {
    Matrix m;
    m.a = sx;
    m.d = sy;
    m.tx = swf::Twips{scene::tw(x)};
    m.ty = swf::Twips{scene::tw(y)};
    return m;
}

// Both limits must hold. A mean of 0.1 allows a summed difference of 2457 over the picture, while
// one channel that is off by 255 adds only about 0.01. The mean therefore bounds broad colour
// errors and the largest bounds single pixels. A largest of 255 can't be exceeded and leaves the
// decision to the mean.
struct Case {
    const char* name;
    std::function<CommandList(Kit&)> commands;
    double mean;  // largest mean difference per channel allowed
    int largest;  // largest difference allowed in any channel
};

// The end colour is half transparent, so alpha varies along the gradient as well as colour.
const bs::Grad kLinear{false, {10, 10}, {80, 50}, 0, {1, 0, 0, 1}, {0, 0, 1, 0.5f}};
// The radius of 30 is less than the 44 px from the centre to the left and right edges of the
// filled rectangle, so the area past the last colour is compared too.
const bs::Grad kRadial{true, {48, 32}, {0, 0}, 30, {1, 1, 0, 1}, {0, 0.5f, 0, 1}};

const Case kCases[] = {
    {"opaque rectangle",
     [](Kit&) {
         CommandList l;
         l.draw_rect({200, 30, 40, 255}, scaled(40, 30, 10, 12));
         return l;
     },
     0.1, 1},
    {"translucent rectangles",
     [](Kit&) {
         CommandList l;
         l.draw_rect({0, 0, 255, 128}, scaled(50, 40, 5, 5));
         // Overlaps the first rectangle in 30..55 x 20..45, where the result depends on blending
         // in list order.
         l.draw_rect({255, 0, 0, 90}, scaled(50, 40, 30, 20));
         return l;
     },
     0.05, 2},
    {"bitmap scaled up, nearest",
     [](Kit& k) {
         CommandList l;
         Transform t;
         // The bitmap's 64 rows land on 48 rows of the target, from y = 4 to 52, so some source
         // rows are skipped.
         t.matrix = scaled(1.0f, 0.75f, 8, 4);
         l.render_bitmap(k.bitmap, t, false, PixelSnapping::Never, {0, 0, 64, 64});
         return l;
     },
     0.05, 2},
    {"bitmap under a colour transform",
     [](Kit& k) {
         CommandList l;
         Transform t;
         t.matrix = scaled(1, 1, 16, 0);
         // Multipliers count in 256ths: 128 halves red and 200 keeps about 78% of alpha.
         t.color_transform.r_multiply = swf::Fixed8::from_bits(128);
         t.color_transform.a_multiply = swf::Fixed8::from_bits(200);
         t.color_transform.g_add = 40;
         l.render_bitmap(k.bitmap, t, false, PixelSnapping::Never, {0, 0, 64, 64});
         return l;
     },
     0.1, 2},
    {"solid shape",
     [](Kit& k) {
         CommandList l;
         l.render_shape(k.fill(blob_path(), bs::Solid{{0.2f, 0.6f, 0.3f, 1}}), {});
         return l;
     },
     1.0, 160},
    {"linear gradient shape",
     [](Kit& k) {
         CommandList l;
         l.render_shape(k.fill(rect_path(4, 4, 92, 60), kLinear), {});
         return l;
     },
     1.0, 8},
    {"radial gradient shape",
     [](Kit& k) {
         CommandList l;
         l.render_shape(k.fill(rect_path(4, 4, 92, 60), kRadial), {});
         return l;
     },
     1.0, 8},
    {"bitmap-filled shape",
     [](Kit& k) {
         CommandList l;
         l.render_shape(k.fill(blob_path(), bs::Img{bs::Affine::translate(10, 5)}), {});
         return l;
     },
     1.5, 255},
    {"stroke 3 px",
     [](Kit& k) {
         CommandList l;
         l.render_shape(k.stroke(blob_path(), 3, bs::Solid{{0.9f, 0.1f, 0.5f, 1}}), {});
         return l;
     },
     2.0, 255},
    {"stroke moved and scaled",
     [](Kit& k) {
         CommandList l;
         Transform t;
         // The stroke width scales with the matrix, so 4 px becomes 3.2 px on the target.
         t.matrix = scaled(0.8f, 0.8f, 6, 4);
         l.render_shape(k.stroke(blob_path(), 4, bs::Solid{{0.1f, 0.1f, 0.9f, 1}}), t);
         return l;
     },
     2.0, 255},
    {"content under a stencil mask",
     [](Kit& k) {
         CommandList l;
         auto mask = k.fill(rect_path(20, 10, 70, 50), bs::Solid{{0, 0, 0, 1}});
         // A mask runs through push, mask shapes, activate, content, deactivate, the same mask
         // shapes again, then pop. The content fills the whole target, so what shows of it is the
         // mask's own 20..70 x 10..50.
         l.push_mask();
         l.render_shape(mask, {});
         l.activate_mask();
         l.draw_rect({30, 200, 60, 255}, scaled(W, H, 0, 0));
         l.deactivate_mask();
         l.render_shape(mask, {});
         l.pop_mask();
         // Lies outside the mask, at 80..90 x 50..60, so it shows only if the pop really ended the
         // masking.
         l.draw_rect({0, 0, 0, 255}, scaled(10, 10, 80, 50));
         return l;
     },
     0.1, 2},
    {"mask of shapes wound both ways",
     [](Kit& k) {
         // Overlapping in 30..50 x 20..40: each shape's coverage counts there.
         CommandList l;
         auto one = k.fill(rect_path(10, 8, 50, 40), bs::Solid{{0, 0, 0, 1}});
         // If windings were summed, +1 and -1 would cancel in the overlap and leave a hole there.
         auto other = k.fill(rect_path(70, 20, 30, 56), bs::Solid{{0, 0, 0, 1}});  // the other way round
         l.push_mask();
         l.render_shape(one, {});
         l.render_shape(other, {});
         l.activate_mask();
         l.draw_rect({30, 200, 60, 255}, scaled(W, H, 0, 0));
         l.deactivate_mask();
         l.render_shape(one, {});
         l.render_shape(other, {});
         l.pop_mask();
         return l;
     },
     0.1, 2},
    {"nested masks",
     [](Kit& k) {
         CommandList l;
         auto outer = k.fill(rect_path(10, 5, 60, 55), bs::Solid{{0, 0, 0, 1}});
         auto inner = k.fill(rect_path(30, 20, 90, 60), bs::Solid{{0, 0, 0, 1}});
         l.push_mask();
         l.render_shape(outer, {});
         l.activate_mask();
         l.draw_rect({255, 0, 0, 255}, scaled(W, H, 0, 0));
         // The inner mask opens while the outer one is active, so blue may appear only where both
         // cover, 30..60 x 20..55. Red stays in the rest of the outer rectangle. The masks are
         // then undone in reverse order, inner first.
         l.push_mask();
         l.render_shape(inner, {});
         l.activate_mask();
         l.draw_rect({0, 0, 255, 255}, scaled(W, H, 0, 0));
         l.deactivate_mask();
         l.render_shape(inner, {});
         l.pop_mask();
         l.deactivate_mask();
         l.render_shape(outer, {});
         l.pop_mask();
         return l;
     },
     0.05, 2},
};

TEST(DrawCompare, EachKindOfDrawMatchesTheCpuRenderer) {
    auto gpu = make_backend();
    ASSERT_TRUE(gpu);
    auto cpu = pennon_render_software::SoftwareRenderBackend::with_thread(W, H);
    auto gpu_bitmap = gpu->register_bitmap(scene::texture());
    auto cpu_bitmap = cpu->register_bitmap(scene::texture());
    ASSERT_TRUE(gpu_bitmap && cpu_bitmap);
    for (const Case& c : kCases) {
        // Fresh kits for each case keep the styles alive until both pictures are drawn, and keep
        // each backend to its own bitmap handle.
        Kit gk{*gpu, *gpu_bitmap, {}, {}}, ck{*cpu, *cpu_bitmap, {}, {}};
        const auto g = draw(*gpu, c.commands(gk), StageQuality::High);
        const auto s = draw(*cpu, c.commands(ck), StageQuality::High);
        // These size checks stop the test on a failed draw and make indexing both pictures with
        // one `i` valid.
        ASSERT_EQ(g.size(), std::size_t{W} * H * 4) << c.name;
        ASSERT_EQ(s.size(), g.size()) << c.name;
        std::uint64_t sum = 0;
        int largest = 0;
        for (std::size_t i = 0; i < g.size(); ++i) {
            const int diff = std::abs(int{g[i]} - int{s[i]});
            sum += diff;
            largest = std::max(largest, diff);
        }
        const double mean = static_cast<double>(sum) / static_cast<double>(g.size());
        std::printf("%-32s mean %.4f largest %d\n", c.name, mean, largest);
        // EXPECT rather than ASSERT, so a case over its limits doesn't keep the later ones from
        // being drawn and printed.
        EXPECT_LE(mean, c.mean) << c.name;
        EXPECT_LE(largest, c.largest) << c.name;
    }
}

}  // namespace
}  // namespace pennon_render_gpu::draw_compare_test
