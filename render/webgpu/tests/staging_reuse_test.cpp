// The queue's large writes (a picture uploaded every frame) reuse their
// staging chunk once the GPU has read it, and never while it still reads.
#include "render/webgpu/tests/gpu_fixture.hpp"

#include <vector>

namespace pennon_webgpu::staging_reuse_test {
namespace {

using testing::Gpu;
using testing::open_gpu;

constexpr std::uint64_t kPicture = 300u << 10;  // past the standard chunk

std::vector<std::uint8_t> staging_reuse_read(const Gpu& gpu, const Buffer& source, std::uint64_t size) {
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

std::vector<std::uint8_t> staging_reuse_pattern(std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(kPicture);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

TEST(StagingReuse, FramesOfOneLargeWriteKeepOneChunk) {
    Gpu gpu = open_gpu();
    ASSERT_TRUE(gpu.device);
    auto target = gpu.device.create_buffer({"t", kPicture, BufferCopySrc | BufferCopyDst, false});
    for (std::uint8_t frame = 1; frame <= 6; ++frame) {
        gpu.queue.write_buffer(target, 0, staging_reuse_pattern(frame));
        gpu.queue.submit({gpu.device.create_command_encoder().finish()});
        testing::settle(gpu);
    }
    EXPECT_EQ(staging_reuse_read(gpu, target, kPicture), staging_reuse_pattern(6));
    // A larger picture sets the frames' chunk aside as a spare: the only one,
    // had each frame made its own, three would be kept.
    auto larger = gpu.device.create_buffer({"l", 2 * kPicture, BufferCopySrc | BufferCopyDst, false});
    gpu.queue.write_buffer(larger, 0, std::vector<std::uint8_t>(2 * kPicture, 1));
    gpu.queue.submit({gpu.device.create_command_encoder().finish()});
    testing::settle(gpu);
    const auto freed = gpu.device.release_idle();
    EXPECT_EQ(freed.upload_bytes, kPicture);
    EXPECT_EQ(gpu.instance.validation_messages(), 0u);
}

TEST(StagingReuse, WritesTheGpuStillReadsGetChunksOfTheirOwn) {
    Gpu gpu = open_gpu();
    ASSERT_TRUE(gpu.device);
    std::vector<Buffer> targets;
    // Back to back, none waited for: a chunk taken again too soon would carry
    // a later frame's bytes into an earlier target.
    for (std::uint8_t frame = 0; frame < 5; ++frame) {
        targets.push_back(gpu.device.create_buffer({"t", kPicture, BufferCopySrc | BufferCopyDst, false}));
        gpu.queue.write_buffer(targets.back(), 0, staging_reuse_pattern(frame));
        gpu.queue.submit({gpu.device.create_command_encoder().finish()});
    }
    testing::settle(gpu);
    for (std::uint8_t frame = 0; frame < 5; ++frame)
        EXPECT_EQ(staging_reuse_read(gpu, targets[frame], kPicture), staging_reuse_pattern(frame)) << int(frame);
    EXPECT_EQ(gpu.instance.validation_messages(), 0u);
}

}  // namespace
}  // namespace pennon_webgpu::staging_reuse_test
