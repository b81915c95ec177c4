// A CPU picture through the presenter of CPU pictures into a movie view, and
// the view drawn into a window picture showing just what was drawn.
#include "desktop/gui/movie/movie_presenter.hpp"
#include "desktop/gui/movie/movie_view_renderer.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/software/backend/engine.hpp"
#include "render/webgpu/tests/gpu_fixture.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace pennon_gui::movie_presenter_test {
namespace {

using namespace pennon_webgpu;

// Copies the texture into a mappable buffer, waits for the GPU and returns the rows packed
// tightly, so callers can compare them with memcmp. The texture needs copy-source usage and four
// bytes per texel.
std::vector<std::uint8_t> read_texture_bytes(const Device& device, const Queue& queue, const Texture& texture) {
    const auto& d = texture_descriptor(texture);
    // Buffer copies need rows aligned to 256 bytes: a width of 40 gives 160 bytes, rounded up to
    // 256.
    const std::uint32_t row = (d.size.width * 4 + 255) / 256 * 256;
    auto buffer = device.create_buffer({"", std::uint64_t{row} * d.size.height, BufferCopyDst | BufferMapRead});
    auto encoder = device.create_command_encoder();
    encoder.copy_texture_to_buffer({texture, 0, {}}, {buffer, {0, row, d.size.height}},
                                   {d.size.width, d.size.height, 1});
    queue.submit({encoder.finish()});
    // The callback writes to this local by reference, so the blocking poll below has to deliver it
    // before the function goes on.
    bool mapped = false;
    buffer_map_async(buffer, MapMode::Read, 0, buffer_size(buffer),
                     [&](MapResult r) { mapped = r == MapResult::Success; });
    device.poll(true);
    std::vector<std::uint8_t> out;
    // A failed mapping gives an empty vector, which the callers' size checks catch before any
    // memcmp.
    if (!mapped) return out;
    auto bytes = buffer_mapped_range(buffer, 0, buffer_size(buffer));
    // Only the texels of each row are kept, for a width of 40 the first 160 of 256 bytes, and they
    // are copied out before the buffer is unmapped.
    for (std::uint32_t y = 0; y < d.size.height; ++y)
        out.insert(out.end(), bytes.begin() + std::size_t{y} * row,
                   bytes.begin() + std::size_t{y} * row + d.size.width * 4);
    buffer_unmap(buffer);
    return out;
}

TEST(MoviePresenter, TheHybridsCpuPicturesReachTheMovieView) {
    auto gpu = pennon_webgpu::testing::open_gpu();
    if (!gpu.device) GTEST_SKIP() << "no software Vulkan driver";
    auto d = pennon_render_gpu::Descriptors::create(gpu.instance, gpu.adapter, gpu.device, gpu.queue, {});
    // The view renderer, like the window picture below, uses a format without sRGB encoding, so
    // bytes can come through unchanged.
    auto renderer = MovieViewRenderer::new_(gpu.device, TextureFormat::Rgba8Unorm, 0, 32, 1.0);
    constexpr std::uint32_t W = 40, H = 24;
    auto make = [renderer](const pennon_render_gpu::Descriptors& on, std::uint32_t w, std::uint32_t h) {
        return MovieView::new_(renderer, on.device, w, h);
    };
    // Every lookup finds nothing, so variables set on the machine running the test cannot reach
    // the presenter through it.
    auto no_env = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
    MoviePresenter presenter(d, MovieView::new_(renderer, gpu.device, W, H), make, no_env);
    presenter.decide_uploads();
    MoviePresenterWindow window(presenter);
    std::vector<std::uint32_t> words(W * H);
    // Each texel encodes its position, so a flipped or shifted picture would differ. At x 2, y 3
    // the word is 0xFF001E0C, in little-endian memory the RGBA bytes 12, 30, 0, 255. The largest
    // values, 234 and 230, still fit in a byte.
    for (std::uint32_t y = 0; y < H; ++y)
        for (std::uint32_t x = 0; x < W; ++x) words[y * W + x] = 0xFF000000u | (y * 10) << 8 | (x * 6);
    const pennon_render_software::engine::PixelRect whole{0, 0, W, H};
    window.upload(words, W, H, std::span(&whole, 1));
    const auto bytes = read_texture_bytes(gpu.device, gpu.queue, presenter.target().texture());
    ASSERT_EQ(bytes.size(), std::size_t{W} * H * 4);
    EXPECT_EQ(std::memcmp(bytes.data(), words.data(), bytes.size()), 0);
    EXPECT_EQ(presenter.drawn_size(), std::pair(W, H));

    // The view drawn into the window: the picture itself, texel for texel.
    auto target = gpu.device.create_texture(
        {"window", {W, H, 1}, 1, 1, TextureFormat::Rgba8Unorm, TextureRenderAttachment | TextureCopySrc});
    auto encoder = gpu.device.create_command_encoder();
    auto pass = encoder.begin_render_pass({"", {ColorAttachment{target, {}, LoadOp::Clear, {0, 0, 0, 1}}}});
    // The target rectangle has the view's own size, so nothing is scaled and the bytes can be
    // compared exactly.
    renderer->draw(pass, presenter.target(), MovieSlot::Main, 0, 0, W, H);
    pass.end();
    gpu.queue.submit({encoder.finish()});
    const auto shown = read_texture_bytes(gpu.device, gpu.queue, target);
    ASSERT_EQ(shown.size(), bytes.size());
    EXPECT_EQ(std::memcmp(shown.data(), bytes.data(), bytes.size()), 0);
}

}  // namespace
}  // namespace pennon_gui::movie_presenter_test
