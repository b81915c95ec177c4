// Movie views drawn into an offscreen window picture on lavapipe.
#include "desktop/gui/movie/movie_view.hpp"
#include "desktop/gui/movie/movie_view_renderer.hpp"
#include "render/webgpu/tests/gpu_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace pennon_gui::movie_view_test {
namespace {

using namespace pennon_webgpu;
using pennon_webgpu::testing::Gpu;
using pennon_webgpu::testing::open_gpu;

// Four bytes in the order the texture stores them, so for a Bgra8 texture `r` holds blue. It is
// exactly one texel in size, which lets fill copy it whole.
struct Rgba {
    std::uint8_t r, g, b, a;
};

std::vector<Rgba> read_back(const Gpu& gpu, const Texture& texture) {
    const auto& d = texture_descriptor(texture);
    // Texture-to-buffer copies need rows at a multiple of 256 bytes, so the length is rounded up:
    // 40 texels are 160 bytes and take 256, while 64 texels are 256 already.
    const std::uint32_t row = (d.size.width * 4 + 255) / 256 * 256;
    auto buffer = gpu.device.create_buffer({"", std::uint64_t{row} * d.size.height, BufferCopyDst | BufferMapRead});
    auto encoder = gpu.device.create_command_encoder();
    encoder.copy_texture_to_buffer({texture, 0, {}}, {buffer, {0, row, d.size.height}},
                                   {d.size.width, d.size.height, 1});
    gpu.queue.submit({encoder.finish()});
    bool mapped = false;
    buffer_map_async(buffer, MapMode::Read, 0, buffer_size(buffer),
                     [&](MapResult r) { mapped = r == MapResult::Success; });
    // Waiting for the device lets the map callback run and set `mapped` before it is tested. A
    // failed map gives no pixels, which the callers' size assertions catch.
    gpu.device.poll(true);
    std::vector<Rgba> out;
    if (!mapped) return out;
    auto bytes = buffer_mapped_range(buffer, 0, buffer_size(buffer));
    for (std::uint32_t y = 0; y < d.size.height; ++y)
        for (std::uint32_t x = 0; x < d.size.width; ++x) {
            // Rows are stepped by their padded length but appended packed, so callers index the
            // result as y * width + x.
            const std::uint8_t* p = bytes.data() + std::size_t{y} * row + x * 4;
            out.push_back({p[0], p[1], p[2], p[3]});
        }
    buffer_unmap(buffer);
    return out;
}

// Uploads `texel(x, y)` for the view's top-left width x height texels. Queue writes are free of
// the 256-byte row rule that read_back meets, so the rows go up packed.
void fill(const Gpu& gpu, const MovieView& view, std::uint32_t width, std::uint32_t height,
          const std::function<Rgba(std::uint32_t, std::uint32_t)>& texel) {
    std::vector<std::uint8_t> bytes(std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const Rgba t = texel(x, y);
            std::memcpy(&bytes[(std::size_t{y} * width + x) * 4], &t, 4);
        }
    gpu.queue.write_texture({view.texture(), 0, {}}, bytes, {0, width * 4, height}, {width, height, 1});
}

// Clears to opaque blue before drawing, so window pixels the movie leaves uncovered can be told
// from drawn ones. CopySrc is there for read_back.
Texture draw_window(const Gpu& gpu, const MovieViewRenderer& renderer, const MovieView& view, TextureFormat format,
                    std::uint32_t width, std::uint32_t height) {
    auto window = gpu.device.create_texture(
        {"window", {width, height, 1}, 1, 1, format, TextureRenderAttachment | TextureCopySrc});
    auto encoder = gpu.device.create_command_encoder();
    auto pass = encoder.begin_render_pass({"", {ColorAttachment{window, {}, LoadOp::Clear, {0, 0, 1, 1}}}});
    renderer.draw(pass, view, MovieSlot::Main, 0, 0, width, height);
    pass.end();
    gpu.queue.submit({encoder.finish()});
    return window;
}

TEST(MovieVertices, TopEdge) {
    // 24 x 2 = 48 pixels of 600, in a clip space 2 high: 1 - 2 x 48 / 600 = 0.84. A window of no
    // height gives the very top, 1, not a division by zero.
    EXPECT_FLOAT_EQ(movie_top_edge(24, 600, 2.0), 0.84f);
    EXPECT_FLOAT_EQ(movie_top_edge(24, 0, 2.0), 1.0f);
    EXPECT_FLOAT_EQ(movie_top_edge(0, 600, 2.0), 1.0f);
    EXPECT_FLOAT_EQ(movie_top_edge(3, 100, 1.5), 1.0f - 2.0f * 5.0f / 100.0f);  // 4.5 rounds away from zero
}

TEST(MovieVertices, TrianglesCarryTheirShares) {
    const auto v = movie_vertices(24, 600, 2.0, {0.5f, 0.25f}, {1.0f, 0.75f});
    // Six floats a vertex: x, y, u, v, then the two shares. One oversized triangle covers the
    // area: x = 3 is twice as far from -1 as the right edge, so u is 2 x 0.5 = 1 there and 0.5 at
    // the edge. Downwards, 0.84 - 2 x 1.84 = -2.84, where v is 2 x 0.25.
    const float main[18] = {-1, 0.84f, 0,     0,  0.5f,   0.25f, 3,    0.84f, 1.0f,
                            0,  0.5f,  0.25f, -1, -2.84f, 0,     0.5f, 0.5f,  0.25f};
    for (int i = 0; i < 18; ++i) EXPECT_FLOAT_EQ(v[i], main[i]) << i;
    // The second triangle starts at float 18. Its second vertex is 6 further on and u is the third
    // float of a vertex, hence 18 + 8.
    EXPECT_FLOAT_EQ(v[18 + 8], 2.0f);   // beside: second vertex u = 2 x 1
    EXPECT_FLOAT_EQ(v[18 + 15], 1.5f);  // third vertex v = 2 x 0.75
    EXPECT_FLOAT_EQ(v[18 + 17], 0.75f);
}

// Keeps a validation error scope open around each test body, so a wrong GPU call fails the test
// even when its pixels come out right.
struct MovieViewGpu : ::testing::Test {
    Gpu gpu = open_gpu();
    void SetUp() override {
        if (!gpu.device) GTEST_SKIP() << "no software Vulkan driver";
        gpu.device.push_error_scope(ErrorFilter::Validation);
    }
    void TearDown() override {
        // A skip in SetUp still runs TearDown, and then no scope was pushed that could be popped.
        if (!gpu.device) return;
        auto error = gpu.device.pop_error_scope();
        ASSERT_TRUE(error);
        // Two layers: the outer value says a scope was popped, the inner one holds the error if
        // any was caught.
        EXPECT_FALSE(error->has_value()) << (*error)->message;
        EXPECT_EQ(gpu.instance.validation_messages(), 0u);
    }
};

TEST_F(MovieViewGpu, ADrawnPartSmallerThanTheViewFillsTheWindowWithNoStaleBand) {
    auto renderer = MovieViewRenderer::new_(gpu.device, TextureFormat::Rgba8Unorm, 0, 48, 1.0);
    auto view = MovieView::new_(renderer, gpu.device, 64, 64);
    // The renderer drew 32 x 16 texels: a ramp of green across, blue down; the
    // rest is stale red.
    fill(gpu, view, 64, 64, [](std::uint32_t x, std::uint32_t y) -> Rgba {
        if (x >= 32 || y >= 16) return {255, 0, 0, 255};
        return {0, static_cast<std::uint8_t>(x * 8), static_cast<std::uint8_t>(y * 16), 255};
    });
    // Shares of 0.5 and 0.25 confine the view to its 32 x 16 drawn part. They have to be queued
    // before draw_window submits the pass that reads them.
    renderer->write_vertices(gpu.queue, movie_vertices(0, 48, 1.0, {32.0f / 64, 16.0f / 64}, {}));
    auto window = draw_window(gpu, *renderer, view, TextureFormat::Rgba8Unorm, 64, 48);
    const auto pixels = read_back(gpu, window);
    ASSERT_EQ(pixels.size(), 64u * 48);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Red occurs only outside the drawn part, so a trace of it means a sample, or its filter,
        // reached over the edge.
        ASSERT_EQ(pixels[i].r, 0) << "stale texel at " << i % 64 << "," << i / 64;
        ASSERT_EQ(pixels[i].a, 255);
    }
    // Corners show the drawn part's corner texels; the middle its middle.
    EXPECT_EQ(pixels[0].g, 0);
    EXPECT_EQ(pixels[0].b, 0);
    // This pixel's centre falls at texel 63.5 / 64 x 32 = 31.75, past the last drawn centre at
    // 31.5, where plain linear filtering would mix in stale texel 32. Exact values show that
    // sampling stops at the last drawn texel.
    const Rgba last = pixels[47 * 64 + 63];
    EXPECT_EQ(last.g, 31 * 8);
    EXPECT_EQ(last.b, 15 * 16);
    const Rgba middle = pixels[24 * 64 + 32];
    // Pixel 32 falls at 16.25 texels, between two centres, so green is about 15.75 x 8 = 126; row
    // 24 likewise gives blue about 7.67 x 16 = 123.
    EXPECT_NEAR(middle.g, 124, 6);
    EXPECT_NEAR(middle.b, 120, 12);
}

TEST_F(MovieViewGpu, WholeSharesShowTheWholeView) {
    // No vertices are written in this test, so it covers those the renderer starts with. View and
    // window are the same size, so pixel centres meet texel centres and the comparison can be
    // exact.
    auto renderer = MovieViewRenderer::new_(gpu.device, TextureFormat::Bgra8Unorm, 0, 16, 1.0);
    auto view = MovieView::new_(renderer, gpu.device, 16, 16);
    fill(gpu, view, 16, 16, [](std::uint32_t x, std::uint32_t y) -> Rgba {
        return {static_cast<std::uint8_t>(x * 16), static_cast<std::uint8_t>(y * 16), 7, 255};
    });
    const auto pixels = read_back(gpu, draw_window(gpu, *renderer, view, TextureFormat::Bgra8Unorm, 16, 16));
    ASSERT_EQ(pixels.size(), 256u);
    for (std::uint32_t y = 0; y < 16; ++y)
        for (std::uint32_t x = 0; x < 16; ++x) {
            const Rgba p = pixels[y * 16 + x];  // stored blue, green, red
            ASSERT_EQ(p.r, 7);
            ASSERT_EQ(p.g, y * 16);
            ASSERT_EQ(p.b, x * 16);
        }
}

// Drawn texel for pixel, the view is sampled without filtering: every window
// pixel is its texel, even where neighbours differ most.
TEST_F(MovieViewGpu, TexelForPixelShowsEachTexelUnfiltered) {
    struct Case {
        std::uint32_t view, drawn_w, drawn_h;
    };
    // The whole view, then parts of a larger one. Dividing by 64 is exact in a float (40 / 64 =
    // 0.625), so the shares themselves bring in no rounding.
    for (const Case c : {Case{16, 16, 16}, Case{64, 40, 30}, Case{64, 63, 17}}) {
        auto renderer = MovieViewRenderer::new_(gpu.device, TextureFormat::Rgba8Unorm, 0, c.drawn_h, 1.0);
        auto view = MovieView::new_(renderer, gpu.device, c.view, c.view);
        auto texel = [](std::uint32_t x, std::uint32_t y) -> Rgba {
            // A repeatable scramble, its unsigned overflow harmless: neighbours differ widely, so
            // a slight blend or a shift by one texel shows, and the check below can compute the
            // same texel again.
            const std::uint32_t h = (x * 2654435761u) ^ (y * 40503u + 0x9e37u);
            return {static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(h >> 8), static_cast<std::uint8_t>(h >> 16),
                    255};
        };
        fill(gpu, view, c.view, c.view, texel);
        renderer->write_vertices(gpu.queue, movie_vertices(0, c.drawn_h, 1.0,
                                                           {static_cast<float>(c.drawn_w) / static_cast<float>(c.view),
                                                            static_cast<float>(c.drawn_h) / static_cast<float>(c.view)},
                                                           {}));
        auto window = gpu.device.create_texture({"window",
                                                 {c.drawn_w, c.drawn_h, 1},
                                                 1,
                                                 1,
                                                 TextureFormat::Rgba8Unorm,
                                                 TextureRenderAttachment | TextureCopySrc});
        auto encoder = gpu.device.create_command_encoder();
        auto pass = encoder.begin_render_pass({"", {ColorAttachment{window, {}, LoadOp::Clear, {0, 0, 1, 1}}}});
        // The last argument is what sets this draw apart from draw_window, which leaves it at its
        // default.
        renderer->draw(pass, view, MovieSlot::Main, 0, 0, c.drawn_w, c.drawn_h, true);
        pass.end();
        gpu.queue.submit({encoder.finish()});
        const auto pixels = read_back(gpu, window);
        ASSERT_EQ(pixels.size(), std::size_t{c.drawn_w} * c.drawn_h);
        for (std::uint32_t y = 0; y < c.drawn_h; ++y)
            for (std::uint32_t x = 0; x < c.drawn_w; ++x) {
                const Rgba p = pixels[y * c.drawn_w + x], t = texel(x, y);
                ASSERT_TRUE(p.r == t.r && p.g == t.g && p.b == t.b)
                    << c.drawn_w << "x" << c.drawn_h << " of " << c.view << " at " << x << "," << y;
            }
    }
}

TEST_F(MovieViewGpu, TheTopBandIsLeftToTheGui) {
    // A band of 4 at scale 2 is 8 of 32 pixels, so the movie's top edge is 1 - 2 x 8 / 32 = 0.5
    // and the 8 x 8 view is stretched over the 24 rows below.
    auto renderer = MovieViewRenderer::new_(gpu.device, TextureFormat::Rgba8Unorm, 4, 32, 2.0);
    auto view = MovieView::new_(renderer, gpu.device, 8, 8);
    fill(gpu, view, 8, 8, [](std::uint32_t, std::uint32_t) -> Rgba { return {0, 255, 0, 255}; });
    const auto pixels = read_back(gpu, draw_window(gpu, *renderer, view, TextureFormat::Rgba8Unorm, 8, 32));
    ASSERT_EQ(pixels.size(), 256u);
    for (std::uint32_t y = 0; y < 32; ++y) {
        const Rgba p = pixels[y * 8 + 3];
        if (y < 8) EXPECT_EQ(p.b, 255) << y;  // the clear colour, under the 8-pixel band
        else EXPECT_EQ(p.g, 255) << y;
    }
}

TEST_F(MovieViewGpu, TheSrgbVariantDecodes) {
    auto view_renderer = MovieViewRenderer::with_fragment(gpu.device, TextureFormat::Rgba8Unorm, true, 0, 4, 1.0);
    auto view = MovieView::new_(view_renderer, gpu.device, 4, 4);
    // Left half: (0.5, 0.5, 0.5, 1); right half alpha 0 (no division, stays 0).
    fill(gpu, view, 4, 4, [](std::uint32_t x, std::uint32_t) -> Rgba {
        // The right half keeps colour under alpha 0, so a black result there comes from the shader
        // and not from the upload.
        return x < 2 ? Rgba{128, 128, 128, 255} : Rgba{128, 60, 0, 0};
    });
    auto pixels = read_back(gpu, draw_window(gpu, *view_renderer, view, TextureFormat::Rgba8Unorm, 4, 4));
    ASSERT_EQ(pixels.size(), 16u);
    const double expected = std::pow((128.0 / 255 + 0.055) / 1.055, 2.4);  // about 0.214
    EXPECT_NEAR(expected, 0.214, 0.002);
    // The window format is not sRGB, so the decoded value is stored as it is: 128 becomes about
    // 0.216 x 255 = 55. The tolerance is one byte step.
    EXPECT_NEAR(pixels[0].r / 255.0, expected, 1.0 / 255);
    EXPECT_NEAR(pixels[0].g / 255.0, expected, 1.0 / 255);
    EXPECT_EQ(pixels[0].a, 255);
    EXPECT_EQ(pixels[3].r, 0);
    EXPECT_EQ(pixels[3].a, 0);

    // On an sRGB surface the same texel is stored as 0.5 again.
    auto srgb = MovieViewRenderer::new_(gpu.device, TextureFormat::Rgba8UnormSrgb, 0, 4, 1.0);
    auto srgb_view = MovieView::new_(srgb, gpu.device, 4, 4);
    fill(gpu, srgb_view, 4, 4, [](std::uint32_t, std::uint32_t) -> Rgba { return {128, 128, 128, 255}; });
    // The surface encodes on write, which undoes the decoding, and read_back copies the stored
    // bytes unconverted: 128 in, 128 out.
    pixels = read_back(gpu, draw_window(gpu, *srgb, srgb_view, TextureFormat::Rgba8UnormSrgb, 4, 4));
    ASSERT_EQ(pixels.size(), 16u);
    EXPECT_NEAR(pixels[5].r, 128, 1);
}

TEST_F(MovieViewGpu, ARendererSubmitsIntoItsView) {
    auto renderer = MovieViewRenderer::new_(gpu.device, TextureFormat::Rgba8Unorm, 0, 4, 1.0);
    auto view = MovieView::new_(renderer, gpu.device, 4, 4);
    auto encoder = gpu.device.create_command_encoder();
    auto pass = encoder.begin_render_pass({"", {ColorAttachment{view.texture(), {}, LoadOp::Clear, {1, 0, 0, 1}}}});
    pass.end();
    // The view's own submit is used in place of the queue's. read_back submits its copy later on
    // the same queue, so it sees the red clear.
    const auto index = view.submit(gpu.device, gpu.queue, {encoder.finish()}, view.texture());
    EXPECT_GT(index, 0u);
    const auto pixels = read_back(gpu, view.texture());
    ASSERT_EQ(pixels.size(), 16u);
    EXPECT_EQ(pixels[0].r, 255);
}

}  // namespace
}  // namespace pennon_gui::movie_view_test
