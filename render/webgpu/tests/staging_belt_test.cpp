// Texture writes through the staging belt: rows at whole 256-byte offsets
// beside buffer writes in the same chunk, a write larger than the chunk size,
// and chunks reused once the GPU is done with them.
#include "render/webgpu/staging_belt.hpp"
#include "render/webgpu/tests/gpu_fixture.hpp"

#include <vector>

namespace pennon_webgpu::staging_belt_test {
namespace {

using testing::Gpu;
using testing::open_gpu;
using testing::settle;

std::vector<std::uint8_t> belt_read_back(const Gpu& gpu, const Texture& texture, std::uint32_t w, std::uint32_t h) {
    const std::uint32_t pitch = (w * 4 + 255) / 256 * 256;
    auto buffer = gpu.device.create_buffer({"read", std::uint64_t{pitch} * h, BufferMapRead | BufferCopyDst, false});
    auto encoder = gpu.device.create_command_encoder();
    encoder.copy_texture_to_buffer({texture, 0, {}}, {buffer, {0, pitch, h}}, {w, h, 1});
    gpu.queue.submit({encoder.finish()});
    bool mapped = false;
    buffer_map_async(buffer, MapMode::Read, 0, std::uint64_t{pitch} * h,
                     [&](MapResult r) { mapped = r == MapResult::Success; });
    settle(gpu);
    EXPECT_TRUE(mapped);
    std::vector<std::uint8_t> out;
    auto bytes = buffer_mapped_range(buffer, 0, std::uint64_t{pitch} * h);
    for (std::uint32_t y = 0; y < h && !bytes.empty(); ++y)
        out.insert(out.end(), bytes.begin() + std::size_t{y} * pitch, bytes.begin() + std::size_t{y} * pitch + w * 4);
    buffer_unmap(buffer);
    return out;
}

TEST(StagingBelt, TextureRowsGoAtWholeRowOffsetsAndChunksAreReused) {
    Gpu gpu = open_gpu();
    ASSERT_TRUE(gpu.device);
    constexpr std::uint32_t W = 40, H = 12;
    auto texture = gpu.device.create_texture(
        {"target", {W, H, 1}, 1, 1, TextureFormat::Rgba8Unorm, TextureCopySrc | TextureCopyDst});
    auto uniforms = gpu.device.create_buffer({"uniforms", 12, BufferUniform | BufferCopyDst, false});
    std::vector<std::uint8_t> want(std::size_t{W} * H * 4);
    for (std::size_t i = 0; i < want.size(); ++i) want[i] = static_cast<std::uint8_t>(i * 7 + 3);
    StagingBelt belt(gpu.device, 4096);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto encoder = gpu.device.create_command_encoder();
        auto small = belt.write_buffer(encoder, uniforms, 0, 12);
        ASSERT_EQ(small.size(), 12u);
        // Rows 0-7 share the first chunk with the 12 bytes; rows 8-11 in a second write.
        auto rows = belt.write_texture(encoder, {texture, 0, {0, 0, 0}}, 256, 8, {W, 8, 1});
        ASSERT_EQ(rows.size(), 2048u);
        for (std::uint32_t y = 0; y < 8; ++y)
            std::copy_n(want.begin() + std::size_t{y} * W * 4, W * 4, rows.begin() + std::size_t{y} * 256);
        // Larger than what the first chunk has left: a chunk of its own.
        auto rest = belt.write_texture(encoder, {texture, 0, {0, 8, 0}}, 256 * 2, 4, {W, 4, 1});
        ASSERT_EQ(rest.size(), 2048u);
        for (std::uint32_t y = 0; y < 4; ++y)
            std::copy_n(want.begin() + std::size_t{8 + y} * W * 4, W * 4, rest.begin() + std::size_t{y} * 512);
        belt.finish();
        gpu.queue.submit({encoder.finish()});
        belt.recall();
        EXPECT_EQ(belt_read_back(gpu, texture, W, H), want);
        // Mapped again once the submission was done: the next round makes none.
        EXPECT_EQ(belt.chunks_made(), 2u);
        EXPECT_EQ(belt.chunks_free(), 2u);
    }
    EXPECT_EQ(gpu.instance.validation_messages(), 0u);
}

}  // namespace
}  // namespace pennon_webgpu::staging_belt_test
