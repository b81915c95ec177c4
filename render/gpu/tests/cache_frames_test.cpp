// Frames with bitmap caches drawn by the GPU backend against the CPU renderer
// drawing the same frames with the same entries: caches through the cache
// atlas, large and opaque ones drawn directly, caches drawn from caches; and
// caches held in shared pages, sampled there or copied out.
#include "base/switches.hpp"
#include "render/filters.hpp"
#include "render/gpu/active_frame.hpp"
#include "render/gpu/cache_pages.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/filters/filters.hpp"
#include "render/gpu/frame/cache_atlas.hpp"
#include "render/gpu/frame/copy_out.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/gpu_texture.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/readback.hpp"
#include "render/gpu/reports.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"
#include "render/software/backend/software_backend.hpp"
#include "swf/types/filter.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <vector>

namespace pennon_render_gpu::cache_frames_test {
namespace {

using namespace pennon_render;
using Backend = GpuRenderBackend<PictureTarget>;
using pennon_render_software::SoftwareRenderBackend;
namespace wgpu = pennon_webgpu;

// The default picture size for the GPU target, the CPU renderer and the readback. Byte offsets
// into a picture use the width as the row length: pixel (x, y) starts at (y * W + x) * 4.
constexpr std::uint32_t W = 720, H = 400;

// A file that can't be opened is reported as a failed expectation and gives an empty vector, since
// the test can't be stopped from inside a function that returns a value.
std::vector<std::uint8_t> cache_fixture(const char* name) {
    std::ifstream f(std::string(GPU_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(f) << name;
    return {std::istreambuf_iterator<char>(f), {}};
}

// Null when there is no device to open or the backend can't be created on it. Callers check for it
// with ASSERT_TRUE before they use the result.
std::unique_ptr<Backend> make_gpu_backend(std::uint32_t w = W, std::uint32_t h = H) {
    auto d = testing::open_descriptors();
    if (!d) return nullptr;
    auto made = Backend::create(d, PictureTarget(w, h, wgpu::TextureFormat::Rgba8Unorm), testing::fake_env({}));
    return made ? std::move(*made) : nullptr;
}

// Reads back what submit_frame left in the target, so it must follow a submit. The copy into a
// pooled buffer goes out with one more submission, whose index is handed to capture_image along
// with the buffer. The result has no row padding, so it compares byte for byte with
// read_cpu_frame. The size passed must be the target's own; the defaults fit only a backend made
// with the defaults.
std::vector<std::uint8_t> read_gpu_target(Backend& b, std::uint32_t w = W, std::uint32_t h = H) {
    auto& d = *b.descriptors();
    auto pool = ReadbackPool::create();
    TextureTarget t;
    t.texture = b.target_mut().get_next_texture(d);
    t.size = {w, h, 1};
    t.x1 = w;
    t.y1 = h;
    auto dims = BufferDimensions::make(w, h, 4);
    t.readback = pool->take(d, dims);
    auto index = b.active_frame().submit_for_target(d, t);
    std::vector<std::uint8_t> out;
    // The target's readback is a variant that was filled from the pool above. std::get throws if
    // it holds anything else, and the reference stays valid only as long as t does.
    auto& pooled = std::get<std::unique_ptr<PooledReadback>>(t.readback);
    EXPECT_TRUE(utils::capture_image(d, pooled->item().buffer, dims.padded_bytes_per_row, index,
                                     [&](std::span<const std::uint8_t> bytes, std::uint32_t row) {
                                         // Rows in the buffer are `row` bytes apart, which can be
                                         // more than w * 4. At 720 pixels a row holds 2880 bytes,
                                         // and WebGPU's 256-byte row alignment for such copies
                                         // makes that 3072. Copying w * 4 bytes from y * row drops
                                         // the 192 bytes of padding, which would otherwise shift
                                         // every later row in the comparison.
                                         for (std::uint32_t y = 0; y < h; ++y)
                                             out.insert(out.end(), bytes.begin() + y * row,
                                                        bytes.begin() + y * row + w * 4);
                                     }));
    return out;
}

// The wait comes first so that the submitted frame is finished; the lock is then held while the
// pixels are copied. Each framebuffer pixel is four bytes, copied in memory order, to be compared
// with the GPU's Rgba8 bytes.
std::vector<std::uint8_t> read_cpu_frame(SoftwareRenderBackend& b) {
    b.wait();
    const auto& fb = *b.framebuffer();
    std::lock_guard lock(b.framebuffer()->lock);
    std::vector<std::uint8_t> out(fb.pixels.size() * 4);
    std::memcpy(out.data(), fb.pixels.data(), out.size());
    return out;
}

// With PENNON_TEST_DUMP set, a failing comparison leaves both pictures there as raw RGBA.
void dump_cache_pictures(const char* name, const std::vector<std::uint8_t>& gpu, const std::vector<std::uint8_t>& cpu) {
    const char* dir = pennon::read_switch("PENNON_TEST_DUMP");
    if (!dir) return;
    for (auto [side, px] : {std::pair{"gpu", &gpu}, std::pair{"cpu", &cpu}}) {
        std::ofstream f(std::string(dir) + "/" + name + "_" + side + ".rgba", std::ios::binary);
        // The files carry no header, so whoever opens one has to know the picture's size from the
        // test that wrote it.
        f.write(reinterpret_cast<const char*>(px->data()), static_cast<std::streamsize>(px->size()));
    }
}

// The largest difference of one colour byte, 0 to 255, and the first pixel where it occurs.
struct Difference {
    int largest = 0;
    std::uint32_t x = 0, y = 0;
};
Difference cache_frame_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                                  std::uint32_t w) {
    Difference d;
    // Pictures of different sizes give 1000, more than two bytes can differ by, so every tolerance
    // in these tests fails on it. The position stays 0,0 and means nothing then.
    if (a.size() != b.size()) return {1000};
    for (std::size_t i = 0; i < a.size(); ++i) {
        const int v = std::abs(int{a[i]} - int{b[i]});
        // Four bytes make a pixel, so i / 4 is the pixel's number and w splits it into column and
        // row. With w = 720, byte 11536 is pixel 2884, which is x = 4, y = 4. The strict
        // comparison keeps the first place where the largest value was met.
        if (v > d.largest) d = {v, static_cast<std::uint32_t>(i / 4 % w), static_cast<std::uint32_t>(i / 4 / w)};
    }
    return d;
}

// Position in pixels, scale as a plain factor. A pixel is 20 twips, and rounding instead of
// truncating keeps fractions exact to the twip: 10.3 becomes 206.
Matrix cache_at(double x, double y, double sx = 1, double sy = 1) {
    Matrix m;
    m.a = static_cast<float>(sx);
    m.d = static_cast<float>(sy);
    m.tx = swf::Twips{static_cast<std::int32_t>(std::lround(x * 20))};
    m.ty = swf::Twips{static_cast<std::int32_t>(std::lround(y * 20))};
    return m;
}
Transform cache_placed_at(const Matrix& m) {
    Transform t;
    t.matrix = m;
    return t;
}
// The rectangle's size goes in as the matrix's scale, because draw_rect draws a unit square. A
// width of 66 is a scale of 66.
void cache_rect(CommandList& l, swf::Color c, double x, double y, double w, double h) {
    l.draw_rect(c, cache_at(x, y, w, h));
}
// The region w by h is in the bitmap's own pixels; the size on screen comes from the matrix.
// Snapping is off, so the matrix is used as it stands and a draw at whole pixels with scale 1 is
// truly pixel for pixel.
void cache_bitmap(CommandList& l, const BitmapHandle& b, const Matrix& m, std::uint32_t w, std::uint32_t h) {
    l.render_bitmap(b, cache_placed_at(m), false, PixelSnapping::Never, {0, 0, w, h});
}

// The frame's caches and commands, made on one backend.
struct CacheFrameParts {
    // The handles in the entries and in the commands belong to the backend that created them, so a
    // frame is built once for each backend. Both members are moved into submit_frame, so it is
    // also built anew for each submit.
    std::vector<BitmapCacheEntry> entries;
    CommandList commands;
};

// Small caches (the atlas), a 600-pixel one (drawn directly), one with an
// opaque clear colour, one drawn from another cache, all drawn by the frame
// at whole pixels, scaled by 2 and turned by 90 degrees.
CacheFrameParts cache_frame(RenderBackend& b, const BitmapHandle& picture, int variant) {
    CacheFrameParts f;
    // gtest's ASSERT macros need a function returning void, so a failed creation is noted with
    // EXPECT here.
    auto make = [&](std::uint32_t w, std::uint32_t h) {
        auto t = b.create_empty_texture(w, h);
        EXPECT_TRUE(t);
        return *t;
    };
    // 0, 40 and 80 for the three variants, so that consecutive frames have different colours and a
    // picture left over from the frame before would not match.
    const std::uint8_t shade = static_cast<std::uint8_t>(40 * variant);
    // Integer division places the parts. For 70 x 50 the red band covers (2,2) to (68,27), the
    // half-transparent blue starts at (4,16) and blends over it, and the picture starts at x = 17.
    // Being 61 wide it would end at 78, past the cache's right edge, so it must be cut there and
    // not run on into a neighbour on the atlas page.
    auto small = [&](std::uint32_t w, std::uint32_t h, int i) {
        BitmapCacheEntry e;
        e.handle = make(w, h);
        cache_rect(e.commands, {255, shade, std::uint8_t(30 * i), 255}, 2, 2, w - 4.0, h / 2);
        cache_rect(e.commands, {0, 0, 200, 128}, 4, h / 3, w / 2, h / 2);
        cache_bitmap(e.commands, picture, cache_at(w / 4, 1), 61, 37);
        return e;
    };
    // 70 x 50 up to 110 x 66, all well inside the atlas limit of 512 pixels a side.
    for (int i = 0; i < 5; ++i) f.entries.push_back(small(70 + 10 * i, 50 + 4 * i, i));
    BitmapCacheEntry wide;
    wide.handle = make(600, 60);
    cache_rect(wide.commands, {30, 200, shade, 255}, 0, 0, 600, 30);
    cache_bitmap(wide.commands, picture, cache_at(500, 10, 1, 1), 61, 37);
    f.entries.push_back(std::move(wide));
    // Small enough for the atlas by its size; it is the opaque clear colour that has it drawn
    // directly.
    BitmapCacheEntry opaque;
    opaque.handle = make(90, 70);
    opaque.clear = {250, 220, 10, 255};
    cache_rect(opaque.commands, {10, 10, 10, 255}, 10, 10, 20, 20);
    f.entries.push_back(std::move(opaque));
    // Drawn from the first small cache: the atlas is drawn before it.
    BitmapCacheEntry nested;
    // The entries it draws from must stand before it in the list. The first lies at (10,10) to
    // (80,60); the second starts at (30,40), overlaps the first, and with 54 rows is cut at this
    // cache's height of 90.
    nested.handle = make(120, 90);
    cache_bitmap(nested.commands, f.entries[0].handle, cache_at(10, 10), 70, 50);
    cache_bitmap(nested.commands, f.entries[1].handle, cache_at(30, 40), 80, 54);
    f.entries.push_back(std::move(nested));

    // Lies under the first small cache, so the grey shows through wherever that cache is
    // transparent, such as its two outermost pixels.
    cache_rect(f.commands, {90, 90, 90, 255}, 0, 0, 40, 40);
    double x = 0;
    for (int i = 0; i < 5; ++i) {
        cache_bitmap(f.commands, f.entries[i].handle, cache_at(x, 0), 70 + 10 * i, 50 + 4 * i);
        x += 100;
    }
    cache_bitmap(f.commands, f.entries[5].handle, cache_at(0, 330), 600, 60);
    cache_bitmap(f.commands, f.entries[6].handle, cache_at(620, 300), 90, 70);
    cache_bitmap(f.commands, f.entries[7].handle, cache_at(20, 100), 120, 90);
    // The third small cache again, now 180 x 116 on screen: the same texture is drawn pixel for
    // pixel and scaled within one frame.
    cache_bitmap(f.commands, f.entries[2].handle, cache_at(200, 100, 2, 2), 90, 58);
    // x' = 500 - y and y' = 100 + x, a quarter turn. The 100 x 62 cache therefore covers x from
    // 438 to 500 and y from 100 to 200.
    Matrix turned;
    turned.a = 0;
    turned.b = 1;
    turned.c = -1;
    turned.d = 0;
    turned.tx = swf::Twips{20 * 500};
    turned.ty = swf::Twips{20 * 100};
    cache_bitmap(f.commands, f.entries[3].handle, turned, 100, 62);
    return f;
}

Bitmap cache_plasma() { return Bitmap::make(61, 37, BitmapFormat::Rgba, cache_fixture("update.rgba")); }

TEST(CacheFrames, CachesDrawnLikeTheCpuRendererDrawsThem) {
    auto gpu = make_gpu_backend();
    ASSERT_TRUE(gpu);
    auto cpu = SoftwareRenderBackend::with_thread(W, H);
    auto gp = gpu->register_bitmap(cache_plasma());
    auto cp = cpu->register_bitmap(cache_plasma());
    ASSERT_TRUE(gp && cp);
    // The counter is global and other tests in the process add to it, so only the difference from
    // here on counts.
    const std::uint64_t copies = perf::CACHE_COPIES.load();
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        auto g = cache_frame(*gpu, *gp, variant);
        auto c = cache_frame(*cpu, *cp, variant);
        gpu->submit_frame({20, 30, 40, 255}, std::move(g.commands), std::move(g.entries));
        cpu->submit_frame({20, 30, 40, 255}, std::move(c.commands), std::move(c.entries));
        const auto gpx = read_gpu_target(*gpu);
        const auto cpx = read_cpu_frame(*cpu);
        const Difference d = cache_frame_difference(gpx, cpx, W);
        // Two steps of 255 leave room for the two renderers rounding blended colours differently.
        EXPECT_LE(d.largest, 2) << "at " << d.x << "," << d.y;
        if (d.largest > 2) dump_cache_pictures("caches", gpx, cpx);
        // The caches really are drawn: the first small one's red band shows.
        EXPECT_EQ(gpx[(4 * W + 4) * 4], 255);
    }
    // The five small caches each frame were copied out of an atlas page.
    EXPECT_GE(perf::CACHE_COPIES.load() - copies, 15u);
}

// A cache with a transparent clear that is too large for the atlas, and one
// exactly at its limit, both among many small ones on several pages.
TEST(CacheFrames, ManySmallCachesShareAtlasPagesAndMatchTheCpuRenderer) {
    // The sizes lead the caches down different paths: 512 x 512 is just at the atlas limit, 513 x
    // 40 is one pixel over it, and 63 caches in all need more than one page. The first three are
    // drawn last, over the rows of small ones.
    auto gpu = make_gpu_backend(1024, 600);
    ASSERT_TRUE(gpu);
    auto cpu = SoftwareRenderBackend::with_thread(1024, 600);
    auto build = [](RenderBackend& b) {
        CacheFrameParts f;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes{{512, 512}, {513, 40}, {512, 300}};
        // Widths stay within 20 to 109 and heights within 16 to 85, in an uneven but repeatable
        // order: i = 13 gives 20 + 91 % 90 = 21 by 16 + 169 % 70 = 45.
        for (int i = 0; i < 60; ++i) sizes.push_back({20u + i * 7 % 90, 16u + i * 13 % 70});
        double x = 0, y = 0, row = 0;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            auto [w, h] = sizes[i];
            BitmapCacheEntry e;
            e.handle = *b.create_empty_texture(w, h);
            // The casts wrap at 256 on purpose of variety: i = 7 gives 7 * 37 = 259, so 3 for red.
            // The rectangle leaves a transparent border one pixel wide, where texels of a
            // neighbour on the page would show if they leaked in.
            cache_rect(e.commands, {std::uint8_t(i * 37), std::uint8_t(255 - i * 11), std::uint8_t(i * 5), 255}, 1, 1,
                       w - 2.0, h - 2.0);
            cache_rect(e.commands, {255, 255, 255, 128}, 3, 3, w / 3, h / 3);
            if (i >= 3) {
                // Fills rows from left to right. A cache that would pass x = 1024 starts the next
                // row, below the tallest cache of the row just ended.
                if (x + w > 1024) {
                    x = 0;
                    y += row;
                    row = 0;
                }
                cache_bitmap(f.commands, e.handle, cache_at(x, 560 - y > 0 ? y : 0), w, h);
                x += w;
                row = std::max<double>(row, h);
            }
            f.entries.push_back(std::move(e));
        }
        // These reach past the target's edge and are cut there: the first ends at y = 612, and the
        // third, stretched to twice its height, at y = 800.
        cache_bitmap(f.commands, f.entries[0].handle, cache_at(0, 100), 512, 512);
        cache_bitmap(f.commands, f.entries[1].handle, cache_at(300, 400), 513, 40);
        cache_bitmap(f.commands, f.entries[2].handle, cache_at(500, 200, 1, 2), 512, 300);
        return f;
    };
    auto g = build(*gpu);
    auto c = build(*cpu);
    gpu->submit_frame({0, 0, 0, 255}, std::move(g.commands), std::move(g.entries));
    cpu->submit_frame({0, 0, 0, 255}, std::move(c.commands), std::move(c.entries));
    // Both readers must work on 1024 x 600 here, so the GPU reader gets the size passed instead of
    // its default.
    const auto gpx = read_gpu_target(*gpu, 1024, 600), cpx = read_cpu_frame(*cpu);
    const Difference d = cache_frame_difference(gpx, cpx, 1024);
    EXPECT_LE(d.largest, 2) << "at " << d.x << "," << d.y;
    if (d.largest > 2) dump_cache_pictures("many", gpx, cpx);
}

namespace st = swf::types;
// The size is stored as 16.16 fixed point, so 8 pixels become 524288. The blur's pass count sits
// in the upper five bits of its flags: 2 passes are stored as 16.
std::shared_ptr<const Filter> cache_blur(double size, std::uint8_t passes) {
    st::BlurFilter b;
    b.blur_x = b.blur_y = swf::Fixed16::from_bits(static_cast<std::int32_t>(size * 65536));
    b.flags.bits = static_cast<std::uint8_t>(passes << 3);
    return std::make_shared<const Filter>(Filter{b});
}
// Here the pass count sits in the low five bits of the flags, unlike in the blur, so callers write
// 1 or 2 directly and add COMPOSITE_SOURCE to keep the source picture over its glow.
std::shared_ptr<const Filter> cache_glow(swf::Color color, double size, std::uint8_t flags) {
    st::GlowFilter g;
    g.color = color;
    g.blur_x = g.blur_y = swf::Fixed16::from_bits(static_cast<std::int32_t>(size * 65536));
    g.strength = swf::Fixed8::one();
    g.flags.bits = flags;
    return std::make_shared<const Filter>(Filter{g});
}
// The angle is in radians: a quarter of pi sends the shadow down and to the right in equal parts,
// so a distance of 4 moves it about 2.8 pixels along each axis. One pass, with the source kept on
// top.
std::shared_ptr<const Filter> cache_shadow(double size, double distance) {
    st::DropShadowFilter s;
    s.color = {0, 0, 0, 200};
    s.blur_x = s.blur_y = swf::Fixed16::from_bits(static_cast<std::int32_t>(size * 65536));
    s.angle = swf::Fixed16::from_bits(static_cast<std::int32_t>(std::numbers::pi / 4 * 65536));
    s.distance = swf::Fixed16::from_bits(static_cast<std::int32_t>(distance * 65536));
    s.strength = swf::Fixed8::one();
    s.flags.bits = 1 | st::DropShadowFilterFlags::COMPOSITE_SOURCE;
    return std::make_shared<const Filter>(Filter{s});
}

// Filtered caches (blur, glow, drop shadow, a chain of all three, a large one
// and one with an opaque clear colour) drawn directly with the filters one by
// one, against the CPU renderer's filters.
TEST(CacheFrames, FilteredCachesMatchTheCpuRenderer) {
    for (const bool drawn : {false, true}) {
        SCOPED_TRACE(drawn ? "drawn blurs" : "computed blurs");
        // Has to be set before the backend is made, as the blur's pipelines belong to its
        // descriptors.
        if (drawn) setenv("PENNON_DRAWN_BLURS", "1", 1);
        else unsetenv("PENNON_DRAWN_BLURS");
        auto gpu = make_gpu_backend();
        ASSERT_TRUE(gpu);
        const bool computed = filters_of(*gpu->descriptors()).blur.compute != nullptr;
        // Checks that the switch took effect. Without this, both rounds could run the same kind of
        // blur and still pass.
        EXPECT_EQ(computed, !drawn);
        auto cpu = SoftwareRenderBackend::with_thread(W, H);
        auto build = [](RenderBackend& b) {
            CacheFrameParts f;
            const std::vector<std::vector<std::shared_ptr<const Filter>>> chains{
                {cache_blur(8, 2)},
                {cache_glow({255, 40, 0, 255}, 6, 1 | st::GlowFilterFlags::COMPOSITE_SOURCE)},
                {cache_shadow(4, 4)},
                {cache_blur(3, 1), cache_glow({0, 255, 255, 255}, 4, 2 | st::GlowFilterFlags::COMPOSITE_SOURCE),
                 cache_shadow(5, 3)},
            };
            double x = 0;
            for (const auto& chain : chains) {
                BitmapCacheEntry e;
                e.handle = *b.create_empty_texture(100, 80);
                // Leaves 25 pixels free at the sides and 20 above and below, so the softened edges
                // and shadows have room inside the 100 x 80 texture.
                cache_rect(e.commands, {40, 90, 250, 255}, 25, 20, 50, 40);
                cache_rect(e.commands, {255, 255, 255, 160}, 35, 30, 10, 10);
                e.filters = chain;
                cache_bitmap(f.commands, e.handle, cache_at(x, 10), 100, 80);
                x += 110;
                f.entries.push_back(std::move(e));
            }
            BitmapCacheEntry wide;
            // Wider than 512, so this one can't go through the atlas and its blur runs on its own
            // texture.
            wide.handle = *b.create_empty_texture(640, 100);
            cache_rect(wide.commands, {250, 200, 20, 255}, 30, 30, 580, 40);
            wide.filters = {cache_blur(10, 1)};
            cache_bitmap(f.commands, wide.handle, cache_at(20, 120), 640, 100);
            f.entries.push_back(std::move(wide));
            BitmapCacheEntry opaque;
            opaque.handle = *b.create_empty_texture(120, 120);
            opaque.clear = {230, 230, 230, 255};
            cache_rect(opaque.commands, {200, 0, 60, 255}, 30, 30, 60, 60);
            // Filters that reach the edge of an opaque texture (blurs, inner glows) read past it differently
            // on the two renderers' filters; a shadow inside it does not.
            opaque.filters = {cache_shadow(2, 3)};
            cache_bitmap(f.commands, opaque.handle, cache_at(40, 250), 120, 120);
            f.entries.push_back(std::move(opaque));
            return f;
        };
        auto g = build(*gpu);
        auto c = build(*cpu);
        gpu->submit_frame({255, 255, 255, 255}, std::move(g.commands), std::move(g.entries));
        cpu->submit_frame({255, 255, 255, 255}, std::move(c.commands), std::move(c.entries));
        const auto gpx = read_gpu_target(*gpu), cpx = read_cpu_frame(*cpu);
        const Difference d = cache_frame_difference(gpx, cpx, W);
        // One step more than for the unfiltered frames, since each filter pass adds rounding of
        // its own.
        EXPECT_LE(d.largest, 3) << "at " << d.x << "," << d.y;
        if (d.largest > 3) dump_cache_pictures("filtered", gpx, cpx);
        // The filters did something: the blurred cache's edge is soft.
        const std::uint8_t* edge = &gpx[(std::size_t{10 + 20} * W + 25) * 4];
        // The pixel at (25,30) is the top left corner of the first cache's rectangle, whose red is
        // 40 on a background of 255. A sharp corner would read 40 and a missing one 255; a blurred
        // one lies clearly between.
        EXPECT_GT(edge[0], 40 + 10);
        EXPECT_LT(edge[0], 250);
        // Where blurs are computed the small caches' chains ran in their atlas page, which the frame drew from.
        if (computed) EXPECT_GT(gpu->cache_pages().note(), 0u);
        else EXPECT_EQ(gpu->cache_pages().note(), 0u);
    }
    // Later tests in this process get the default blurs again.
    unsetenv("PENNON_DRAWN_BLURS");
}

// partial_submits adds up over the backend's life. 100 cache draws need no submit in between, 101
// need one, and 250 need two more, before the 101st and the 201st, which makes 3.
TEST(CacheFrames, TheHundredAndFirstCacheDrawSubmits) {
    auto gpu = make_gpu_backend(64, 64);
    ASSERT_TRUE(gpu);
    auto frame_of = [&](int n) {
        std::vector<BitmapCacheEntry> entries;
        for (int i = 0; i < n; ++i) {
            BitmapCacheEntry e;
            e.handle = *gpu->create_empty_texture(8, 8);
            cache_rect(e.commands, {255, 0, 0, 255}, 0, 0, 8, 8);
            entries.push_back(std::move(e));
        }
        return entries;
    };
    gpu->submit_frame({0, 0, 0, 255}, {}, frame_of(100));
    EXPECT_EQ(gpu->partial_submits(), 0u);
    gpu->submit_frame({0, 0, 0, 255}, {}, frame_of(101));
    EXPECT_EQ(gpu->partial_submits(), 1u);
    gpu->submit_frame({0, 0, 0, 255}, {}, frame_of(250));
    EXPECT_EQ(gpu->partial_submits(), 3u);
    // A cache whose texture needs remaking (its own device gone) is not drawn, not counted, and leaves its page.
    auto& d = *gpu->descriptors();
    // 101 entries would cause another partial submit. The first is swapped for a texture that
    // isn't drawn, so 100 count and the total has to stay at 3.
    auto entries = frame_of(101);
    wgpu::Texture own = d.device.create_texture({"gone",
                                                 {8, 8, 1},
                                                 1,
                                                 1,
                                                 wgpu::TextureFormat::Rgba8Unorm,
                                                 wgpu::TextureBinding | wgpu::TextureCopyDst | wgpu::TextureCopySrc});
    // The texture itself is made on the working device; the flag set to true is what makes it pass
    // for one whose device is lost. The assertion below makes sure it is taken that way.
    auto gone = std::make_shared<Texture>(own, CountedMemory(), std::make_shared<std::atomic<bool>>(true),
                                          std::pair<std::uint32_t, std::uint32_t>{8, 8}, Written::ByCaches, false);
    // No byte counter is passed, so this page stays out of the backend's page_bytes.
    auto page = std::make_shared<CachePage>(own, nullptr);
    gone->resident = Residency{page, 0, 0, 8, 8};
    ASSERT_TRUE(gone->needs_remaking());
    entries[0].handle = gone;
    gpu->submit_frame({0, 0, 0, 255}, {}, std::move(entries));
    EXPECT_EQ(gpu->partial_submits(), 3u);
    EXPECT_FALSE(gone->resident.has_value());
    // Only the test's own reference is left: the residency gave up its share of the page when it
    // was cleared.
    EXPECT_EQ(page.use_count(), 1);
}

// A page holding two caches side by side: a cache drawn pixel for pixel is
// sampled from its place on the page; drawn scaled or turned it is first
// copied out into its own texture, so no texel of its neighbour shows.
TEST(CacheFrames, PageHeldCachesAreSampledInPlaceOrCopiedOut) {
    constexpr std::uint32_t w = 160, h = 80;
    auto gpu = make_gpu_backend(w, h);
    ASSERT_TRUE(gpu);
    auto& d = *gpu->descriptors();
    // The page: red on its left half, blue on its right; each cache's own texture starts green.
    wgpu::Texture page_texture = d.device.create_texture(
        {"page",
         {64, 32, 1},
         1,
         1,
         wgpu::TextureFormat::Rgba8Unorm,
         wgpu::TextureBinding | wgpu::TextureCopySrc | wgpu::TextureCopyDst | wgpu::TextureRenderAttachment});
    // Starts zeroed, so green stays 0 everywhere on the page. Any green in the result can then
    // only come from a cache's own texture.
    std::vector<std::uint8_t> page_pixels(64 * 32 * 4);
    for (std::uint32_t y = 0; y < 32; ++y)
        for (std::uint32_t x = 0; x < 64; ++x) {
            std::uint8_t* p = &page_pixels[(y * 64 + x) * 4];
            p[0] = x < 32 ? 255 : 0;
            p[2] = x < 32 ? 0 : 255;
            p[3] = 255;
        }
    d.queue.write_texture({page_texture, 0, {0, 0, 0}}, page_pixels, {0, 64 * 4, std::nullopt}, {64, 32, 1});
    auto page = std::make_shared<CachePage>(page_texture, gpu->cache_pages().page_bytes());
    // 64 * 32 * 4 = 8192 bytes, added to the shared counter when the page was made. The last check
    // of this test sees them taken off again.
    EXPECT_EQ(gpu->cache_pages().page_bytes()->load(), 64u * 32 * 4);
    std::vector<std::uint8_t> green(32 * 32 * 4);
    for (std::size_t i = 0; i < green.size(); i += 4) green[i + 1] = green[i + 3] = 255;
    auto left = gpu->register_bitmap(Bitmap::make(32, 32, BitmapFormat::Rgba, green));
    auto right = gpu->register_bitmap(Bitmap::make(32, 32, BitmapFormat::Rgba, green));
    ASSERT_TRUE(left && right);
    auto& lt = dynamic_cast<Texture&>(**left);
    auto& rt = dynamic_cast<Texture&>(**right);
    // The rectangle is given as left, top, right, bottom, so the right cache is 32 to 64, not 32
    // wide from 32. Setting it by hand puts the texture on the page as the atlas would; from then
    // on the page's pixels count, not the green ones.
    lt.resident = Residency{page, 0, 0, 32, 32};
    rt.resident = Residency{page, 32, 0, 64, 32};
    gpu->cache_pages().add(*left);
    gpu->cache_pages().add(*right);
    gpu->cache_pages().add(*left);

    const std::uint64_t copies = perf::CACHE_COPIES.load();
    CommandList frame;
    cache_bitmap(frame, *left, cache_at(0, 0), 32, 32);          // pixel for pixel: from the page
    cache_bitmap(frame, *right, cache_at(40, 0, 2, 2), 32, 32);  // scaled: copied out first
    gpu->submit_frame({0, 0, 0, 255}, std::move(frame), {});
    const auto px = read_gpu_target(*gpu, w, h);
    // The parentheses matter: they build a vector from the range between two pointers, whereas
    // braces would build a vector of two pointers.
    auto at_px = [&](std::uint32_t x, std::uint32_t y) {
        return std::vector(&px[(y * w + x) * 4], &px[(y * w + x) * 4 + 4]);
    };
    EXPECT_EQ(at_px(5, 5), (std::vector<std::uint8_t>{255, 0, 0, 255}));  // the left cache's page pixels
    // The last pixel of the left cache, directly beside the blue half on the page. Blue here would
    // mean that sampling went past the cache's rectangle.
    EXPECT_EQ(at_px(31, 31), (std::vector<std::uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(at_px(41, 1), (std::vector<std::uint8_t>{0, 0, 255, 255}));  // the right cache, copied out
    // Scaled by 2 from x = 40, the right cache covers (40,0) to (104,64), so this is its last
    // pixel and (41,1) is close to its first, where the red neighbour would leak in.
    EXPECT_EQ(at_px(103, 63), (std::vector<std::uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(perf::CACHE_COPIES.load() - copies, 1u);
    EXPECT_TRUE(lt.resident.has_value());
    EXPECT_FALSE(rt.resident.has_value());
    EXPECT_EQ(gpu->cache_pages().note(), 1u);  // listed once, though added twice

    // Turned by 90 degrees, the left one leaves its page too.
    CommandList turned;
    // x' = 100 - y and y' = x, so the cache covers x from 68 to 100 and y from 0 to 32. The pixel
    // tested, (90,5), lies inside; it must be red as on the page, not the green of the cache's own
    // texture before the copy.
    Matrix m;
    m.a = 0;
    m.b = 1;
    m.c = -1;
    m.d = 0;
    m.tx = swf::Twips{20 * 100};
    cache_bitmap(turned, *left, m, 32, 32);
    gpu->submit_frame({0, 0, 0, 255}, std::move(turned), {});
    const auto px2 = read_gpu_target(*gpu, w, h);
    EXPECT_EQ(std::vector(&px2[(5 * w + 90) * 4], &px2[(5 * w + 90) * 4 + 4]),
              (std::vector<std::uint8_t>{255, 0, 0, 255}));
    EXPECT_FALSE(lt.resident.has_value());
    EXPECT_EQ(perf::CACHE_COPIES.load() - copies, 2u);
    EXPECT_EQ(gpu->cache_pages().note(), 0u);
    // Both residencies are gone by now, so this drops the last reference and the page's bytes
    // leave the counter.
    page.reset();
    EXPECT_EQ(gpu->cache_pages().page_bytes()->load(), 0u);
}

// A filter on a bitmap that lives on a shared page reads the page's pixels
// (the bitmap is copied out first) and leaves both bitmaps off their pages.
TEST(CacheFrames, AFilterOnAPageHeldBitmapReadsItsPagePixels) {
    auto gpu = make_gpu_backend(64, 64);
    ASSERT_TRUE(gpu);
    auto& d = *gpu->descriptors();
    wgpu::Texture page_texture = d.device.create_texture(
        {"page",
         {64, 32, 1},
         1,
         1,
         wgpu::TextureFormat::Rgba8Unorm,
         wgpu::TextureBinding | wgpu::TextureCopySrc | wgpu::TextureCopyDst | wgpu::TextureRenderAttachment});
    std::vector<std::uint8_t> red(64 * 32 * 4);
    // The whole page is red while both bitmaps' own textures are green, so the filter's output
    // tells which of the two it read.
    for (std::size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
    d.queue.write_texture({page_texture, 0, {0, 0, 0}}, red, {0, 64 * 4, std::nullopt}, {64, 32, 1});
    auto page = std::make_shared<CachePage>(page_texture, gpu->cache_pages().page_bytes());
    std::vector<std::uint8_t> green(32 * 32 * 4);
    for (std::size_t i = 0; i < green.size(); i += 4) green[i + 1] = green[i + 3] = 255;
    auto source = gpu->register_bitmap(Bitmap::make(32, 32, BitmapFormat::Rgba, green));
    auto dest = gpu->register_bitmap(Bitmap::make(32, 32, BitmapFormat::Rgba, green));
    ASSERT_TRUE(source && dest);
    // Hides the namespace alias st for the rest of this test, which is why the filter type below
    // is spelled out in full.
    auto& st = dynamic_cast<Texture&>(**source);
    auto& dt = dynamic_cast<Texture&>(**dest);
    st.resident = Residency{page, 0, 0, 32, 32};
    dt.resident = Residency{page, 32, 0, 64, 32};

    swf::types::ColorMatrixFilter identity;
    // Four rows of five numbers, the fifth being an offset. The diagonal is at 0, 6, 12 and 18,
    // the multiples of 6 below 20, so each channel keeps its value and the output must equal the
    // input.
    for (int i = 0; i < 20; ++i) identity.matrix[i] = i % 6 == 0 ? 1.0f : 0.0f;
    auto sync = gpu->apply_filter(*source, {0, 0}, {32, 32}, *dest, {0, 0}, Filter{identity});
    ASSERT_TRUE(sync);
    EXPECT_FALSE(st.resident.has_value());
    // The destination was written to, so its place on the page no longer holds its picture and has
    // to be given up.
    EXPECT_FALSE(dt.resident.has_value());
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(gpu->resolve_sync_handle(std::move(sync), [&](std::span<const std::uint8_t> rows, std::uint32_t row) {
        for (std::uint32_t y = 0; y < 32; ++y)
            out.insert(out.end(), rows.begin() + std::size_t{y} * row, rows.begin() + std::size_t{y} * row + 32 * 4);
    }));
    // 32 x 32 pixels make 4096 bytes, half of the 64 x 32 page. As the page is one colour, its
    // first 4096 bytes serve as the expected picture.
    ASSERT_EQ(out.size(), red.size() / 2);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), red.begin())) << int(out[0]) << "," << int(out[1]);
}

// A 64 x 64 cache page of the backend's device.
std::shared_ptr<CachePage> test_page(Backend& gpu) {
    // Can be sampled and copied from or to, but not drawn into, which is enough for tests that set
    // residencies by hand. Its 16384 bytes go into the backend's page_bytes.
    wgpu::Texture texture =
        gpu.descriptors()->device.create_texture({"page",
                                                  {64, 64, 1},
                                                  1,
                                                  1,
                                                  wgpu::TextureFormat::Rgba8Unorm,
                                                  wgpu::TextureBinding | wgpu::TextureCopySrc | wgpu::TextureCopyDst});
    return std::make_shared<CachePage>(texture, gpu.cache_pages().page_bytes());
}

// The turn-over copies out what may not stay, once per texture, and the
// copy-all mark (set when unused memory is let go of) copies everything.
TEST(CacheFrames, TurnOverCopiesOutWhatMayNotStay) {
    auto gpu = make_gpu_backend(64, 64);
    ASSERT_TRUE(gpu);
    auto& d = *gpu->descriptors();
    auto page = test_page(*gpu);
    std::vector<BitmapHandle> handles;
    for (int i = 0; i < 3; ++i) {
        handles.push_back(*gpu->create_empty_texture(16, 16));
        dynamic_cast<Texture&>(*handles.back()).resident = Residency{page, 16u * i, 0, 16u * i + 16, 16};
        gpu->cache_pages().add(handles.back());
    }
    gpu->cache_pages().add(handles[1]);
    auto resident = [&](int i) { return dynamic_cast<Texture&>(*handles[i]).resident.has_value(); };
    const std::uint64_t copies = perf::CACHE_COPIES.load();
    CachePages& pages = gpu->cache_pages();
    // The first texture is in the list of those that may stay; the other two are copied out. The
    // second was registered twice, so a third copy would show that it was handled once per
    // registration.
    pages.turn_over(d, {handles[0].get()}, 512ull << 20, false);
    EXPECT_EQ(pages.frame_allowance(), 16u << 20);
    EXPECT_TRUE(resident(0));
    EXPECT_FALSE(resident(1));
    EXPECT_FALSE(resident(2));
    EXPECT_EQ(perf::CACHE_COPIES.load() - copies, 2u);  // the repeated one once
    pages.copy_all_out = true;
    // The mark overrides the list: the first texture is named again, yet it leaves its page. The
    // call clears the mark, so it holds for one turn-over.
    pages.turn_over(d, {handles[0].get()}, 4ull << 30, false);
    EXPECT_EQ(pages.frame_allowance(), 32u << 20);
    EXPECT_FALSE(resident(0));
    EXPECT_FALSE(pages.copy_all_out);
    EXPECT_EQ(perf::CACHE_COPIES.load() - copies, 3u);

    // On a lost device nothing is copied, but textures still leave their pages.
    dynamic_cast<Texture&>(*handles[2]).resident = Residency{page, 0, 0, 16, 16};
    pages.add(handles[2]);
    // Done last, because the backend counts as lost from here on.
    d.lost->store(true);
    pages.turn_over(d, {}, 1ull << 30, false);
    EXPECT_FALSE(resident(2));
    EXPECT_EQ(perf::CACHE_COPIES.load() - copies, 3u);
}

// The register lists a texture once however often it is placed, lets go of it when it leaves its
// page, and lists it again when it is placed anew.
TEST(CacheFrames, TheRegisterListsATextureOnceUntilItLeavesItsPage) {
    auto gpu = make_gpu_backend(64, 64);
    ASSERT_TRUE(gpu);
    auto& d = *gpu->descriptors();
    auto page = test_page(*gpu);
    CachePages& pages = gpu->cache_pages();
    BitmapHandle kept = *gpu->create_empty_texture(16, 16), moved = *gpu->create_empty_texture(16, 16);
    auto& kt = dynamic_cast<Texture&>(*kept);
    auto& mt = dynamic_cast<Texture&>(*moved);
    // Repeated so that each round places the moved texture again after it left the register in the
    // round before.
    for (int frame = 0; frame < 3; ++frame) {
        kt.resident = Residency{page, 0, 0, 16, 16};
        mt.resident = Residency{page, 16, 0, 32, 16};
        pages.add(kept);
        pages.add(moved);
        pages.add(kept);
        EXPECT_EQ(pages.registered(), 2u) << frame;
        mt.resident.reset();  // drawn into again: off its page
        // note() goes through the register and drops the textures that no longer have a residency;
        // that is what brings registered() down from 2 to 1.
        EXPECT_EQ(pages.note(), 1u) << frame;
        EXPECT_EQ(pages.registered(), 1u) << frame;
    }
    // Copied out at a turn-over, it is listed again once placed again.
    const std::uint64_t copies = perf::CACHE_COPIES.load();
    pages.turn_over(d, {}, 512ull << 20, false);
    EXPECT_FALSE(kt.resident.has_value());
    EXPECT_EQ(perf::CACHE_COPIES.load() - copies, 1u);
    EXPECT_EQ(pages.registered(), 0u);
    kt.resident = Residency{page, 0, 0, 16, 16};
    pages.add(kept);
    EXPECT_EQ(pages.registered(), 1u);
    // Clears the register and the residencies together. The texture can be listed again
    // afterwards, so nothing on it still says that it is registered.
    pages.forget();
    EXPECT_FALSE(kt.resident.has_value());
    pages.add(kept);
    EXPECT_EQ(pages.registered(), 1u);
}

TEST(CacheAtlasPacking, TheQueuedTextureSetHoldsWhatWasInsertedUntilCleared) {
    cache_atlas::TextureSet set;
    std::vector<std::unique_ptr<int>> items;
    // The set is asked about addresses. All items stay alive through the test, so no address is
    // used twice.
    for (int i = 0; i < 700; ++i) items.push_back(std::make_unique<int>(i));
    EXPECT_TRUE(set.empty());
    EXPECT_FALSE(set.contains(items[0].get()));
    for (int round = 0; round < 2; ++round) {
        // Every other one, then the same again (repeats change nothing), through several growths.
        for (int again = 0; again < 2; ++again)
            for (std::size_t i = 0; i < items.size(); i += 2) set.insert(items[i].get());
        EXPECT_FALSE(set.empty());
        std::size_t held = 0, wrong = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            // Counted over all items and checked once after the loop, so a broken set gives two
            // failures and not hundreds. Of 700 items the 350 with even numbers must be held.
            const bool in = set.contains(items[i].get());
            held += in;
            wrong += in != (i % 2 == 0);
        }
        EXPECT_EQ(held, 350u);
        EXPECT_EQ(wrong, 0u);
        EXPECT_FALSE(set.contains(nullptr));
        set.clear();
        EXPECT_TRUE(set.empty());
        for (const auto& item : items) EXPECT_FALSE(set.contains(item.get()));
    }
}

TEST(CacheAtlasPacking, ShelvesAndPageSizes) {
    using P = std::pair<std::uint32_t, std::uint32_t>;
    // w and h are the size of the page, and rects holds the places of the sizes that fit, in the
    // order given.
    struct Case {
        std::vector<P> sizes;
        std::size_t placed;
        std::uint32_t w, h;
        std::vector<PixelRect> rects;
    };
    // Sizes go side by side on a shelf up to 1024 pixels; in the third case 200 + 900 is too wide,
    // so the last one starts a shelf at y = 40. The extent used is then rounded up to powers of
    // two: 900 x 70 becomes 1024 x 128, and 3 x 2 becomes 4 x 2. Of five 512 x 512 caches four
    // fill the page and the fifth is left over.
    const Case cases[] = {
        {{{300, 200}}, 1, 512, 256, {{0, 0, 300, 200}}},
        {{{512, 512}, {512, 512}, {512, 512}, {512, 512}, {512, 512}},
         4,
         1024,
         1024,
         {{0, 0, 512, 512}, {512, 0, 1024, 512}, {0, 512, 512, 1024}, {512, 512, 1024, 1024}}},
        {{{100, 40}, {100, 40}, {900, 30}}, 3, 1024, 128, {{0, 0, 100, 40}, {100, 0, 200, 40}, {0, 40, 900, 70}}},
        {{{1, 1}}, 1, 1, 1, {{0, 0, 1, 1}}},
        {{{3, 2}}, 1, 4, 2, {{0, 0, 3, 2}}},
    };
    for (const Case& c : cases) {
        const auto p = cache_atlas::pack_page(c.sizes);
        EXPECT_EQ(p.placed, c.placed);
        EXPECT_EQ(p.width, c.w);
        EXPECT_EQ(p.height, c.h);
        EXPECT_EQ(p.rects, c.rects);
    }
    // A quarter covered keeps the page; a pixel less doesn't.
    EXPECT_TRUE(cache_atlas::covers_enough(512 * 256 / 4, 512, 256));
    // A quarter of 512 x 256 is 32768 pixels, so 32767 is just too few.
    EXPECT_FALSE(cache_atlas::covers_enough(512 * 256 / 4 - 1, 512, 256));
    // The values here agree with a 32nd of the figure passed, held at 32 MiB: 512 MiB gives 16
    // MiB, 1 GiB gives 32 MiB, and 8 GiB gives no more than that.
    EXPECT_EQ(page_allowance(512ull << 20), 16u << 20);
    EXPECT_EQ(page_allowance(1ull << 30), 32u << 20);
    EXPECT_EQ(page_allowance(8ull << 30), 32u << 20);
}

TEST(CacheCopyOut, PixelForPixelDraws) {
    struct Case {
        const char* name;
        Matrix m;
        PixelSnapping snapping;
        double tz;
        bool stays;
    };
    // Two small deviations at once: 10.3 pixels is off the grid, and a scale of 1.0005 adds 0.015
    // pixels over the 30 of the region. Auto snapping takes out both; with Never the cache has to
    // be copied out.
    Matrix snapped_near_one = cache_at(10.3, 4);
    snapped_near_one.a = 1.0005f;
    // A quarter turn maps whole pixels to whole pixels, yet it doesn't count as pixel for pixel.
    Matrix turned;
    turned.a = 0;
    turned.b = 1;
    turned.c = -1;
    turned.d = 0;
    const Case cases[] = {
        {"whole pixels", cache_at(10, 4), PixelSnapping::Never, 0, true},
        {"auto snapping makes it whole", snapped_near_one, PixelSnapping::Auto, 0, true},
        {"never snapped, off the grid", snapped_near_one, PixelSnapping::Never, 0, false},
        {"scaled", cache_at(0, 0, 2, 2), PixelSnapping::Never, 0, false},
        {"turned", turned, PixelSnapping::Never, 0, false},
        {"raised", cache_at(0, 0), PixelSnapping::Never, 3, false},
    };
    for (const Case& c : cases) {
        Transform t = cache_placed_at(c.m);
        // Depth alone is enough to rule a draw out: the raised case has an unscaled matrix at 0,0
        // and differs only in its tz of 3.
        t.tz = c.tz;
        EXPECT_EQ(draws_pixel_for_pixel(t, c.snapping, {0, 0, 30, 20}), c.stays) << c.name;
    }
}

// Page-held caches used only inside a blend or an alpha mask's mask are found;
// one in its own texture is never copied.
TEST(CacheCopyOut, FindsCachesInNestedListsOnly) {
    auto gpu = make_gpu_backend(64, 64);
    ASSERT_TRUE(gpu);
    auto& d = *gpu->descriptors();
    wgpu::Texture page_texture =
        d.device.create_texture({"page",
                                 {64, 64, 1},
                                 1,
                                 1,
                                 wgpu::TextureFormat::Rgba8Unorm,
                                 wgpu::TextureBinding | wgpu::TextureCopySrc | wgpu::TextureCopyDst});
    auto page = std::make_shared<CachePage>(page_texture, nullptr);
    auto in_blend = *gpu->create_empty_texture(16, 16);
    auto in_mask = *gpu->create_empty_texture(16, 16);
    auto own = *gpu->create_empty_texture(16, 16);
    dynamic_cast<Texture&>(*in_blend).resident = Residency{page, 0, 0, 16, 16};
    dynamic_cast<Texture&>(*in_mask).resident = Residency{page, 16, 0, 32, 16};
    CommandList nested, maskee, mask, top;
    // All three draws are scaled, so a page-held cache in any of them needs copying. The one in
    // the maskee has no residency and must add nothing to the count.
    cache_bitmap(nested, in_blend, cache_at(0, 0, 2, 2), 16, 16);
    cache_bitmap(mask, in_mask, cache_at(0, 0, 3, 1), 16, 16);
    cache_bitmap(maskee, own, cache_at(0, 0, 3, 1), 16, 16);
    RenderBlendMode multiply;
    multiply.builtin = pennon_render::BlendMode::Multiply;
    top.blend(std::move(nested), multiply, swf::Rectangle<swf::Twips>{});
    top.render_alpha_mask(std::move(maskee), std::move(mask));
    const std::uint64_t copies = perf::CACHE_COPIES.load();
    auto encoder = d.device.create_command_encoder();
    // With false the lists inside the blend and the mask are not entered, so both caches stay on
    // the page. The same call with true finds them.
    copy_out_caches(top, encoder, false);
    EXPECT_TRUE(dynamic_cast<Texture&>(*in_blend).resident.has_value());
    copy_out_caches(top, encoder, true);
    // The copies were only recorded so far; they run on the device with this submit.
    d.queue.submit({encoder.finish()});
    EXPECT_FALSE(dynamic_cast<Texture&>(*in_blend).resident.has_value());
    EXPECT_FALSE(dynamic_cast<Texture&>(*in_mask).resident.has_value());
    EXPECT_EQ(perf::CACHE_COPIES.load() - copies, 2u);
}

}  // namespace
}  // namespace pennon_render_gpu::cache_frames_test
