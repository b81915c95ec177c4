// A texture write whose rows are filled in the queue's staging lands as the
// same write from a span would; a refused one never calls its fill.
#include "render/webgpu/tests/gpu_fixture.hpp"

#include <cstring>
#include <vector>

namespace pennon_webgpu::texture_fill_test {
namespace {

using testing::Gpu;
using testing::open_gpu;

// A row of 64 texels at 4 bytes each is 256 bytes, which is also the row alignment WebGPU asks of
// texture-to-buffer copies, so the readback rows carry no padding.
constexpr std::uint32_t kSize = 64, kRow = 256;

TEST(TextureFill, FilledRowsLandWhereTheWriteSaysAndRefusalsFillNothing) {
    Gpu gpu = open_gpu();
    ASSERT_TRUE(gpu.device);
    const Device& device = gpu.device;
    auto texture = device.create_texture(
        {"t", {kSize, kSize, 1}, 1, 1, TextureFormat::Rgba8Unorm, TextureCopyDst | TextureCopySrc});
    auto readback = device.create_buffer({"r", kRow * kSize, BufferMapRead | BufferCopyDst, false});
    // A band of 5 x 3 texels at (7, 11), each texel its own column and row.
    std::size_t pitch_seen = 0;
    // The fill must run before this call returns: its lambda captures locals by reference, and
    // pitch_seen is checked right after.
    gpu.queue.write_texture_with({texture, 0, {7, 11, 0}}, {5, 3, 1},
                                 [&](std::span<std::uint8_t> rows, std::size_t pitch) {
                                     pitch_seen = pitch;
                                     // A failed ASSERT here leaves the lambda alone, not the test.
                                     // It guards the memcpy below, whose last byte ends at 2 *
                                     // pitch + 20.
                                     ASSERT_GE(rows.size(), pitch * 3);
                                     for (std::uint32_t y = 0; y < 3; ++y)
                                         for (std::uint32_t x = 0; x < 5; ++x) {
                                             // The + 1 keeps column 0 and row 0 apart from texels
                                             // never written, which read back as zero.
                                             const std::uint8_t texel[4] = {static_cast<std::uint8_t>(x + 1),
                                                                            static_cast<std::uint8_t>(y + 1), 200, 255};
                                             std::memcpy(rows.data() + y * pitch + x * 4, texel, 4);
                                         }
                                 });
    // Five texels of 4 bytes give a pitch of 20, so the fill sees tight rows with no padding to
    // 256.
    EXPECT_EQ(pitch_seen, 5u * 4);

    struct Refused {
        const char* name;
        TexelCopyTexture destination;
        Extent3d size;
    };
    auto sampled_only = device.create_texture({"s", {8, 8, 1}, 1, 1, TextureFormat::Rgba8Unorm, TextureBinding});
    // One rule is broken per case: 60 + 8 = 68 passes the width of 64, sampled_only lacks
    // TextureCopyDst, and level 1 does not exist in a texture of one level.
    const Refused refused[] = {
        {"out of the texture", {texture, 0, {60, 0, 0}}, {8, 1, 1}},
        {"not a copy destination", {sampled_only, 0, {}}, {8, 8, 1}},
        {"a missing mip level", {texture, 1, {}}, {1, 1, 1}},
    };
    for (const auto& c : refused) {
        bool filled = false;
        device.push_error_scope(ErrorFilter::Validation);
        gpu.queue.write_texture_with(c.destination, c.size,
                                     [&](std::span<std::uint8_t>, std::size_t) { filled = true; });
        auto popped = device.pop_error_scope();
        EXPECT_FALSE(filled) << c.name;
        ASSERT_TRUE(popped.has_value()) << c.name;
        // The outer optional is checked first because the inner one, the caught error, is reached
        // through it.
        ASSERT_TRUE(popped->has_value()) << c.name;
        EXPECT_EQ((*popped)->kind, ErrorKind::Validation) << c.name;
    }

    auto encoder = device.create_command_encoder();
    // The copy comes after the refused writes, so a texel that one of them changed would also
    // count as wrong.
    encoder.copy_texture_to_buffer({texture, 0, {}}, {readback, {0, kRow, kSize}}, {kSize, kSize, 1});
    gpu.queue.submit({encoder.finish()});
    bool mapped = false;
    buffer_map_async(readback, MapMode::Read, 0, kRow * kSize, [&](MapResult r) { mapped = r == MapResult::Success; });
    testing::settle(gpu);
    ASSERT_TRUE(mapped);
    auto pixels = buffer_mapped_range(readback, 0, kRow * kSize);
    std::uint32_t wrong = 0;
    for (std::uint32_t y = 0; y < kSize; ++y)
        for (std::uint32_t x = 0; x < kSize; ++x) {
            // Texel (7, 11) must read 1, 1, 200, 255 and texel (11, 13) must read 5, 3, 200, 255;
            // outside the band all four bytes are zero.
            const bool inside = x >= 7 && x < 12 && y >= 11 && y < 14;
            const std::uint8_t want[4] = {
                static_cast<std::uint8_t>(inside ? x - 7 + 1 : 0), static_cast<std::uint8_t>(inside ? y - 11 + 1 : 0),
                static_cast<std::uint8_t>(inside ? 200 : 0), static_cast<std::uint8_t>(inside ? 255 : 0)};
            if (std::memcmp(pixels.data() + y * kRow + x * 4, want, 4) != 0) ++wrong;
        }
    EXPECT_EQ(wrong, 0u);
    buffer_unmap(readback);
    EXPECT_EQ(gpu.instance.validation_messages(), 0u);
}

}  // namespace
}  // namespace pennon_webgpu::texture_fill_test
