// The picture probe's cells of a shown picture against the cells the CPU
// takes of the same picture, read back without blocking.
#include "render/gpu/presenter/picture_probe.hpp"
#include "render/gpu/presenter/presenter_window.hpp"
#include "render/gpu/presenter/tests/presenter_support.hpp"

#include <gtest/gtest.h>

namespace pennon_render_gpu::picture_probe_test {
namespace {

using namespace testing;
namespace wgpu = pennon_webgpu;
using pennon_render_software::engine::PixelRect;

// Polls up to 1000 times, letting the GPU move on between tries. A failed reading ends the loop
// early; both ways out without cells record a test failure and return an empty vector, so callers
// that index the result rely on cells having come.
std::vector<Cell> wait_for_cells(PictureProbe& probe, Descriptors& d) {
    for (int i = 0; i < 1000; ++i) {
        auto reading = probe.take(d.device);
        if (auto* cells = std::get_if<std::vector<Cell>>(&reading)) return *cells;
        if (std::holds_alternative<PictureProbe::Failed>(reading)) break;
        waits::wait_on_gpu(d, std::nullopt);
    }
    ADD_FAILURE() << "no cells";
    return {};
}

// Compares only the cells both lists have, and gives 0 when either is empty, so a caller must
// check the sizes or the arrival of cells separately.
int largest_difference(const std::vector<Cell>& a, const std::vector<Cell>& b) {
    int largest = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(int{a[i][c]} - int{b[i][c]}));
    return largest;
}

// Follows one probe through three readings, an uploaded picture, a plain one and a pattern, each
// compared with known or CPU-made cells. The probe is reused, so each reading must be taken before
// the next start.
TEST(PictureProbe, CellsOfAShownPictureMatchTheCpuCellsWithinOne) {
    constexpr std::uint32_t W = 1920, H = 1080;
    const auto picture = cpu_scene(W, H, 0);
    auto d = open_descriptors();
    ASSERT_TRUE(d);
    auto p = make_presenter(d, W, H, wgpu::TextureFormat::Rgba8Unorm);
    p->decide_uploads();
    PresenterWindow<PictureTarget> window(*p);
    const auto words = picture.words();
    const PixelRect whole{0, 0, W, H};
    auto probe = PictureProbe::try_new(*d);
    ASSERT_TRUE(probe);
    // Before any start, `take` answers NotReady, not Failed.
    EXPECT_TRUE(std::holds_alternative<PictureProbe::NotReady>(probe->take(d->device)));
    // Started right behind the upload of the whole picture: not ready at once.
    window.upload(words, W, H, std::span(&whole, 1));
    // The upload has already been submitted by `window.upload`, so the probe's work queues up
    // behind it and sees the new picture.
    probe->start(d->device, d->queue, p->target_texture());
    EXPECT_TRUE(std::holds_alternative<PictureProbe::NotReady>(probe->take(d->device)));
    const auto gpu = wait_for_cells(*probe, *d);
    // The cell count does not follow the picture's size: the 64 x 36 texture in the next test
    // gives 144 too.
    ASSERT_EQ(gpu.size(), 144u);
    const auto cpu = picture_probe::cells_of(picture.bytes, W, H);
    // One step per channel is allowed for rounding that differs between GPU and CPU.
    EXPECT_LE(largest_difference(gpu, cpu), 1);
    EXPECT_FALSE(presenter::flat(gpu));
    // Taking the cells ends the reading, which leaves the probe free to start again.
    EXPECT_FALSE(probe->pending());

    // A one-colour picture reads flat, of that colour; an odd size samples the same texels.
    CpuPicture plain{333, 211, std::vector<std::uint8_t>(333 * 211 * 4)};
    for (std::size_t i = 0; i < plain.bytes.size(); i += 4)
        plain.bytes[i] = 40, plain.bytes[i + 1] = 90, plain.bytes[i + 2] = 140, plain.bytes[i + 3] = 255;
    // No copy-source usage is given, so the probe has to read the texture through a binding; a
    // copy out of it would raise a validation message.
    auto texture = d->device.create_texture(
        {"plain", {333, 211, 1}, 1, 1, wgpu::TextureFormat::Rgba8Unorm, wgpu::TextureBinding | wgpu::TextureCopyDst});
    // A row is 1332 bytes, not a multiple of 256, which a queue write accepts.
    d->queue.write_texture({texture, 0, {}}, plain.bytes, {0, 333 * 4, 211}, {333, 211, 1});
    probe->start(d->device, d->queue, texture);
    const auto flat = wait_for_cells(*probe, *d);
    EXPECT_TRUE(presenter::flat(flat));
    EXPECT_EQ(flat[0], (Cell{40, 90, 140}));
    // A pattern at the same odd size: the GPU reads the texels the CPU reads.
    for (std::uint32_t y = 0; y < 211; ++y)
        for (std::uint32_t x = 0; x < 333; ++x) {
            auto* px = &plain.bytes[(std::size_t{y} * 333 + x) * 4];
            // The casts wrap at 256: red is 255 at x = 255 and 0 at x = 256, and green goes from
            // 255 at y = 85 to 2 at y = 86. Neighbouring texels can differ widely there, so
            // reading a wrong one is likely to exceed the tolerance of one.
            px[0] = static_cast<std::uint8_t>(x), px[1] = static_cast<std::uint8_t>(y * 3),
            px[2] = static_cast<std::uint8_t>(x * y);
        }
    d->queue.write_texture({texture, 0, {}}, plain.bytes, {0, 333 * 4, 211}, {333, 211, 1});
    probe->start(d->device, d->queue, texture);
    EXPECT_LE(largest_difference(wait_for_cells(*probe, *d), picture_probe::cells_of(plain.bytes, 333, 211)), 1);
    // Checked last, so it covers the device's work in all three readings.
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

// Buffer identity tells the cases apart: an idle buffer survives `give_up`, while one with a
// reading still pending is exchanged for a new one.
TEST(PictureProbe, AStartOverAPendingReadingFailsAndGivingUpKeepsAnIdleBuffer) {
    auto d = open_descriptors();
    ASSERT_TRUE(d);
    auto probe = PictureProbe::try_new(*d);
    ASSERT_TRUE(probe);
    const auto idle = probe->buffer();
    probe->give_up(d->device);
    EXPECT_EQ(probe->buffer(), idle);  // nothing pending: the buffer stays

    // Nothing is written into this texture, since only the outcome and the number of cells matter
    // here.
    auto texture = d->device.create_texture(
        {"picture", {64, 36, 1}, 1, 1, wgpu::TextureFormat::Rgba8Unorm, wgpu::TextureBinding | wgpu::TextureCopyDst});
    probe->start(d->device, d->queue, texture);
    probe->start(d->device, d->queue, texture);  // the first mapping is still pending
    // The overlapping start does not report the failure itself; it comes out of the next `take`.
    EXPECT_TRUE(std::holds_alternative<PictureProbe::Failed>(probe->take(d->device)));
    EXPECT_NE(probe->buffer(), idle);
    // A new buffer: the next reading goes through.
    probe->start(d->device, d->queue, texture);
    EXPECT_EQ(wait_for_cells(*probe, *d).size(), 144u);
    probe->start(d->device, d->queue, texture);
    // Kept while its reading is pending, so that the comparison after `give_up` can show the
    // exchange.
    const auto reading = probe->buffer();
    probe->give_up(d->device);
    EXPECT_FALSE(probe->pending());
    EXPECT_NE(probe->buffer(), reading);
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

}  // namespace
}  // namespace pennon_render_gpu::picture_probe_test
