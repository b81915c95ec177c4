// Emptying the device's idle pools: staging chunks the GPU no longer reads and
// the pools of finished command buffers go, and the device goes on working.
#include "render/webgpu/tests/gpu_fixture.hpp"

#include <vector>

namespace pennon_webgpu::idle_pools_test {
namespace {

using testing::Gpu;
using testing::open_gpu;

std::vector<std::uint8_t> idle_pools_read(const Gpu& gpu, const Buffer& source, std::uint64_t size) {
    auto readback = gpu.device.create_buffer({"r", size, BufferMapRead | BufferCopyDst, false});
    auto encoder = gpu.device.create_command_encoder();
    encoder.copy_buffer_to_buffer(source, 0, readback, 0, size);
    const auto index = gpu.queue.submit({encoder.finish()});
    EXPECT_EQ(gpu.device.poll(true, index, 2'000'000'000), PollStatus::Complete);
    bool mapped = false;
    buffer_map_async(readback, MapMode::Read, 0, size, [&](MapResult r) { mapped = r == MapResult::Success; });
    gpu.device.poll(true, std::nullopt, 2'000'000'000);
    EXPECT_TRUE(mapped);
    const auto bytes = buffer_mapped_range(readback, 0, size);
    std::vector<std::uint8_t> out(bytes.begin(), bytes.end());
    buffer_unmap(readback);
    return out;
}

TEST(IdlePools, IdleChunksAndCommandPoolsGoAndTheDeviceGoesOn) {
    Gpu gpu = open_gpu();
    ASSERT_TRUE(gpu.device);
    constexpr std::uint64_t kPart = 40u << 10;
    auto target = gpu.device.create_buffer({"t", 3 * kPart, BufferCopySrc | BufferCopyDst, false});
    std::vector<std::uint8_t> bytes(kPart);
    // One submission's writes, each past the room its chunk has left: the
    // chunks filled before the last are kept as spares.
    for (std::uint64_t part = 0; part < 3; ++part) {
        std::fill(bytes.begin(), bytes.end(), static_cast<std::uint8_t>(part + 1));
        gpu.queue.write_buffer(target, part * kPart, bytes);
    }
    gpu.queue.submit({gpu.device.create_command_encoder().finish()});
    testing::settle(gpu);
    const auto freed = gpu.device.release_idle();
    EXPECT_EQ(freed.upload_bytes, std::uint64_t{128} << 10);
    EXPECT_GE(freed.command_encoders, 1u);
    // Nothing is left to let go.
    const auto again = gpu.device.release_idle();
    EXPECT_EQ(again.upload_bytes, 0u);
    EXPECT_EQ(again.command_encoders, 0u);

    // Writes and copies after it make what they need again.
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{9});
    gpu.queue.write_buffer(target, 0, bytes);
    const auto read = idle_pools_read(gpu, target, 3 * kPart);
    ASSERT_EQ(read.size(), 3 * kPart);
    EXPECT_EQ(read[0], 9);
    EXPECT_EQ(read[kPart], 2);
    EXPECT_EQ(read[2 * kPart + 5], 3);
    EXPECT_EQ(gpu.instance.validation_messages(), 0u);
}

}  // namespace
}  // namespace pennon_webgpu::idle_pools_test
