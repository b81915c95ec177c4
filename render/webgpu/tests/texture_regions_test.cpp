// Regions written at once from one picture land each from its own place in
// the picture, in one command; a write with one refused region writes none.
#include "render/webgpu/tests/gpu_fixture.hpp"

#include <cstring>
#include <vector>

namespace pennon_webgpu::texture_regions_test {
namespace {

using testing::Gpu;
using testing::open_gpu;

constexpr std::uint32_t kSize = 64, kRow = 256;
// The picture: 20 x 10 texels in rows padded to 96 bytes, each texel its column and row.
constexpr std::uint32_t kPictureWidth = 20, kPictureHeight = 10, kPitch = 96;

std::vector<std::uint8_t> picture() {
    std::vector<std::uint8_t> out(std::size_t{kPitch} * kPictureHeight, 0);
    for (std::uint32_t y = 0; y < kPictureHeight; ++y)
        for (std::uint32_t x = 0; x < kPictureWidth; ++x) {
            const std::uint8_t texel[4] = {static_cast<std::uint8_t>(x + 1), static_cast<std::uint8_t>(y + 1), 200,
                                           255};
            std::memcpy(out.data() + y * kPitch + x * 4, texel, 4);
        }
    return out;
}

TEST(TextureRegions, EachRegionLandsFromItsPlaceInOneCommandAndARefusedOneWritesNone) {
    Gpu gpu = open_gpu();
    ASSERT_TRUE(gpu.device);
    const Device& device = gpu.device;
    auto texture = device.create_texture(
        {"t", {kSize, kSize, 1}, 1, 1, TextureFormat::Rgba8Unorm, TextureCopyDst | TextureCopySrc});
    auto readback = device.create_buffer({"r", kRow * kSize, BufferMapRead | BufferCopyDst, false});
    const auto data = picture();
    struct Placed {
        std::uint32_t x, y, w, h;      // in the texture
        std::uint32_t from_x, from_y;  // in the picture
    };
    const Placed placed[] = {
        {0, 0, 5, 3, 0, 0},     // the picture's corner at the texture's
        {40, 7, 8, 2, 12, 8},   // the picture's last rows
        {3, 50, 1, 10, 19, 0},  // one column, the picture's last
    };
    std::vector<Queue::TextureRegion> regions;
    for (const Placed& p : placed)
        regions.push_back({{p.x, p.y, 0}, {p.w, p.h, 1}, std::uint64_t{p.from_y} * kPitch + p.from_x * 4});
    const std::uint64_t issued = device.issued_commands();
    gpu.queue.write_texture_regions(texture, 0, data, kPitch, regions);
    EXPECT_EQ(device.issued_commands(), issued + 1);

    struct Refused {
        const char* name;
        Queue::TextureRegion region;
    };
    const Refused refused[] = {
        {"out of the texture", {{60, 0, 0}, {8, 1, 1}, 0}},
        {"past the data", {{20, 20, 0}, {4, 4, 1}, std::uint64_t{kPitch} * 7}},
    };
    for (const auto& c : refused) {
        // A valid region beside it is not written either: it would land on the picture's corner.
        const Queue::TextureRegion both[] = {{{30, 30, 0}, {2, 2, 1}, 0}, c.region};
        device.push_error_scope(ErrorFilter::Validation);
        gpu.queue.write_texture_regions(texture, 0, data, kPitch, both);
        auto popped = device.pop_error_scope();
        ASSERT_TRUE(popped.has_value()) << c.name;
        ASSERT_TRUE(popped->has_value()) << c.name;
        EXPECT_EQ((*popped)->kind, ErrorKind::Validation) << c.name;
    }

    auto encoder = device.create_command_encoder();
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
            std::uint8_t want[4] = {0, 0, 0, 0};
            for (const Placed& p : placed)
                if (x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h)
                    std::memcpy(want, data.data() + (y - p.y + p.from_y) * kPitch + (x - p.x + p.from_x) * 4, 4);
            if (std::memcmp(pixels.data() + y * kRow + x * 4, want, 4) != 0) ++wrong;
        }
    EXPECT_EQ(wrong, 0u);
    buffer_unmap(readback);
    EXPECT_EQ(gpu.instance.validation_messages(), 0u);
}

}  // namespace
}  // namespace pennon_webgpu::texture_regions_test
