/*
 * Checks differing_pixels, which compares two textures inside a region and gives the number of
 * unequal pixels and the largest difference in a single channel. One test changes known bytes of
 * uploaded bitmaps, the other compares against a texture that was just drawn to.
 */
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"

#include <gtest/gtest.h>

namespace pennon_render_gpu::pixel_compare_test {
namespace {

using namespace pennon_render;
using Backend = GpuRenderBackend<PictureTarget>;
namespace wgpu = pennon_webgpu;

// Gives null when either the device or the backend can't be made, so callers assert on the result
// first.
std::unique_ptr<Backend> make_backend() {
    auto d = testing::open_descriptors();
    if (!d) return nullptr;
    auto made = Backend::create(d, PictureTarget(32, 32, wgpu::TextureFormat::Rgba8Unorm), testing::fake_env({}));
    return made ? std::move(*made) : nullptr;
}

// Rows are packed without padding: channel c of pixel (x, y) is at byte (y * w + x) * 4 + c.
std::vector<std::uint8_t> filled(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> rgba) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t i = 0; i < w * h; ++i) out.insert(out.end(), rgba.begin(), rgba.end());
    return out;
}

TEST(DifferingPixels, CountsPixelsAndTheLargestChannelDifference) {
    auto b = make_backend();
    ASSERT_TRUE(b);
    auto base = filled(16, 8, {10, 20, 30, 200});
    auto alpha = base;
    // Pixel (5, 3) has its alpha at byte (48 + 5) * 4 + 3 = 215, which goes from 200 to 203.
    alpha[(3 * 16 + 5) * 4 + 3] = 203;  // one pixel, alpha off by 3
    auto many = base;
    many[(1 * 16 + 1) * 4 + 0] = 0;     // off by 10 in red
    many[(6 * 16 + 14) * 4 + 2] = 130;  // off by 100 in blue
    auto a = *b->register_bitmap(Bitmap::make(16, 8, BitmapFormat::Rgba, base));
    auto same = *b->register_bitmap(Bitmap::make(16, 8, BitmapFormat::Rgba, base));
    auto one = *b->register_bitmap(Bitmap::make(16, 8, BitmapFormat::Rgba, alpha));
    auto two = *b->register_bitmap(Bitmap::make(16, 8, BitmapFormat::Rgba, many));
    // Regions are x_min, y_min, x_max, y_max with the maxima left out. For example, {0, 0, 8, 8}
    // holds the changed pixel (1, 1) but not (14, 6), so one pixel differs, by 10.
    const struct {
        const BitmapHandle& other;
        PixelRegion region;
        std::uint64_t count;
        std::uint8_t largest;
    } cases[] = {
        {same, {0, 0, 16, 8}, 0, 0},  {one, {0, 0, 16, 8}, 1, 3},
        {one, {6, 0, 16, 8}, 0, 0},  // the pixel lies outside the region
        {two, {0, 0, 16, 8}, 2, 100}, {two, {0, 0, 8, 8}, 1, 10},
        {two, {4, 4, 4, 8}, 0, 0},  // empty region: nothing is read
    };
    for (const auto& c : cases) {
        auto d = b->differing_pixels(a, c.other, c.region);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->count, c.count) << c.region.x_min << "," << c.region.x_max;
        EXPECT_EQ(d->largest, c.largest) << c.region.x_min << "," << c.region.x_max;
    }
}

TEST(DifferingPixels, ReadsDrawingsNotYetSubmitted) {
    auto b = make_backend();
    ASSERT_TRUE(b);
    auto red = *b->register_bitmap(Bitmap::make(8, 8, BitmapFormat::Rgba, filled(8, 8, {255, 0, 0, 255})));
    auto drawn = *b->create_empty_texture(8, 8);
    CommandList commands;
    Matrix m;
    m.a = 8;
    m.d = 8;
    commands.draw_rect({255, 0, 0, 255}, m);
    // No frame is submitted between this drawing and the comparison, which must still see the red
    // pixels.
    b->render_offscreen(drawn, std::move(commands), StageQuality::Low, {0, 0, 8, 8});
    EXPECT_EQ(b->differing_pixels(red, drawn, {0, 0, 8, 8})->count, 0u);
    // The counterpart to the zero above: an undrawn texture differs from red in all 8 * 8 = 64
    // pixels.
    auto blank = *b->create_empty_texture(8, 8);
    EXPECT_EQ(b->differing_pixels(red, blank, {0, 0, 8, 8})->count, 64u);
}

}  // namespace
}  // namespace pennon_render_gpu::pixel_compare_test
