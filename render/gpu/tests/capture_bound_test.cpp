// A readback waits for its GPU work at most the device set's wait limit:
// work not done by then reads nothing, calls nothing and counts the device
// lost; within the limit the bytes come. Large passes on lavapipe stand for
// a GPU that does not finish.
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/readback.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"

#include <gtest/gtest.h>

namespace capture_bound_test {
namespace {

using namespace pennon_render_gpu;
namespace wgpu = pennon_webgpu;

constexpr std::uint32_t kSide = 4096;

// Clears a large texture many times and copies it into a buffer: tens of
// milliseconds of work on the software driver.
std::pair<wgpu::Buffer, wgpu::SubmissionIndex> heavy_copy(Descriptors& d, std::uint32_t passes) {
    wgpu::Texture texture = d.device.create_texture({"capture bound",
                                                     {kSide, kSide, 1},
                                                     1,
                                                     1,
                                                     wgpu::TextureFormat::Rgba8Unorm,
                                                     wgpu::TextureRenderAttachment | wgpu::TextureCopySrc});
    const auto dims = BufferDimensions::make(kSide, kSide, 4);
    wgpu::Buffer buffer =
        d.device.create_buffer({"capture bound readback", std::uint64_t{dims.padded_bytes_per_row} * kSide,
                                wgpu::BufferMapRead | wgpu::BufferCopyDst, false});
    auto encoder = d.device.create_command_encoder();
    for (std::uint32_t i = 0; i < passes; ++i) {
        wgpu::ColorAttachment clear;
        clear.view = texture;
        clear.load = wgpu::LoadOp::Clear;
        clear.clear = {i % 2 ? 1.0 : 0.0, 0.5, 0.25, 1.0};
        encoder.begin_render_pass({"capture bound clear", {clear}, std::nullopt}).end();
    }
    encoder.copy_texture_to_buffer({texture, 0, {}}, {buffer, {0, dims.padded_bytes_per_row, kSide}},
                                   {kSide, kSide, 1});
    std::vector<wgpu::CommandBuffer> work;
    work.push_back(encoder.finish());
    const auto index = d.queue.submit(std::move(work));
    return {std::move(buffer), index};
}

TEST(CaptureBound, WorkPastTheWaitLimitReadsNothingAndCountsTheDeviceLost) {
    auto d = pennon_render_gpu::testing::open_descriptors();
    ASSERT_TRUE(d);
    const auto dims = BufferDimensions::make(kSide, kSide, 4);
    // Within the limit: the bytes, padding included.
    {
        auto [buffer, index] = heavy_copy(*d, 1);
        bool called = false;
        EXPECT_TRUE(utils::capture_image(*d, buffer, dims.padded_bytes_per_row, index,
                                         [&](std::span<const std::uint8_t> bytes, std::uint32_t row) {
                                             called = true;
                                             EXPECT_EQ(row, dims.padded_bytes_per_row);
                                             EXPECT_EQ(bytes.size(), std::size_t{row} * kSide);
                                             EXPECT_EQ(bytes[1], 128);  // green 0.5
                                         }));
        EXPECT_TRUE(called);
        EXPECT_FALSE(d->lost->load());
    }
    // Past it: no bytes, no call, and the device counts as lost.
    d->wait_limit = std::chrono::seconds(0);
    auto [buffer, index] = heavy_copy(*d, 40);
    bool called = false;
    EXPECT_FALSE(utils::capture_image(*d, buffer, dims.padded_bytes_per_row, index,
                                      [&](std::span<const std::uint8_t>, std::uint32_t) { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_TRUE(d->lost->load());
    // A lost device reads nothing back at once.
    EXPECT_FALSE(utils::capture_image(*d, buffer, index).has_value());
    // Let the work end before the device set goes.
    d->device.poll(true, std::nullopt, std::chrono::nanoseconds(std::chrono::seconds(120)).count());
}

}  // namespace
}  // namespace capture_bound_test
