/*
 * Checks which texture a PictureTarget hands out, and that submit runs the writes buffer ahead of
 * the frame's. The first test follows texture identity through resizes and a texture given from
 * outside. The second overlaps two copies so that the final colours reveal their order, then reads
 * them back through an ActiveFrame.
 */
#include "render/gpu/picture_target.hpp"
#include "render/gpu/active_frame.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"

#include <cstring>

namespace pennon_render_gpu::picture_target_test {
namespace {

using namespace pennon_webgpu;

TEST(PictureTarget, OwnTextureHandedInTextureAndResize) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    PictureTarget target(40, 30, TextureFormat::Rgba8Unorm);
    auto first = target.get_next_texture(*d);
    EXPECT_EQ(texture_id(target.get_next_texture(*d)), texture_id(first));  // made once
    EXPECT_EQ(texture_descriptor(first).size, (Extent3d{40, 30, 1}));
    // Resizing to the size it already has must keep the texture, and with it the picture.
    target.resize(40, 30);
    EXPECT_EQ(texture_id(target.get_next_texture(*d)), texture_id(first));
    target.resize(64, 16);
    auto resized = target.get_next_texture(*d);
    EXPECT_NE(texture_id(resized), texture_id(first));
    EXPECT_EQ(texture_descriptor(resized).size, (Extent3d{64, 16, 1}));
    auto outside = d->device.create_texture(
        {"outside", {8, 8, 1}, 1, 1, TextureFormat::Rgba8Unorm, TextureRenderAttachment | TextureCopySrc});
    // The given texture is returned as it is, though its 8 x 8 differs from the target's 64 x 16.
    target.draw_into(outside);
    EXPECT_EQ(texture_id(target.get_next_texture(*d)), texture_id(outside));
}

TEST(PictureTarget, SubmitsTheWritesBeforeTheFrame) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    ActiveFrame frame(*d);
    PictureTarget target(16, 16, TextureFormat::Rgba8Unorm);
    auto texture = target.get_next_texture(*d);
    // The "writes" buffer fills the texture with red; the frame then puts blue over its left half.
    std::vector<std::uint8_t> red(16 * 16 * 4);
    for (std::size_t i = 0; i < red.size(); i += 4) red[i] = 255, red[i + 3] = 255;
    auto staging = d->device.create_buffer({"s", 256 * 16, BufferCopySrc | BufferCopyDst, false});
    // Copies from a buffer to a texture need rows at multiples of 256 bytes, so the 64 bytes of a
    // row are written at y * 256.
    for (int y = 0; y < 16; ++y) d->queue.write_buffer(staging, y * 256, std::span(red).subspan(y * 64, 64));
    auto writes = d->device.create_command_encoder();
    writes.copy_buffer_to_texture({staging, {0, 256, 16}}, {texture, 0, {}}, {16, 16, 1});
    // Blue fills the padding as well, so one write is enough for the whole buffer.
    std::vector<std::uint8_t> blue(256 * 16);
    for (std::size_t i = 0; i < blue.size(); i += 4) blue[i + 2] = 255, blue[i + 3] = 255;
    auto blue_buffer = d->device.create_buffer({"b", blue.size(), BufferCopySrc | BufferCopyDst, false});
    d->queue.write_buffer(blue_buffer, 0, blue);
    auto encoder = d->device.create_command_encoder();
    // Only 8 pixels wide: had this copy run first, the red one would have covered it and no blue
    // would be left.
    encoder.copy_buffer_to_texture({blue_buffer, {0, 256, 16}}, {texture, 0, {}}, {8, 16, 1});
    auto index = target.submit(*d, writes.finish(), encoder.finish());
    ASSERT_TRUE(waits::wait_on_gpu(*d, index));
    auto pool = ReadbackPool::create();
    TextureTarget read;
    read.texture = texture;
    read.size = {16, 16, 1};
    read.x1 = read.y1 = 16;
    auto dims = BufferDimensions::make(16, 16, 4);
    read.readback = pool->take(*d, dims);
    auto read_index = frame.submit_for_target(*d, read);
    bool halves = false;
    ASSERT_TRUE(utils::capture_image(
        *d, std::get<std::unique_ptr<PooledReadback>>(read.readback)->item().buffer, dims.padded_bytes_per_row,
        read_index, [&](std::span<const std::uint8_t> bytes, std::uint32_t row) {
            // Set inside the callback, so a capture that never calls it leaves `halves` false and
            // fails the test.
            halves = true;
            // 32 bytes are the 8 pixels of one half row.
            for (int y = 0; y < 16; ++y)
                halves = halves && std::memcmp(bytes.data() + y * row, blue.data(), 32) == 0 &&
                         std::memcmp(bytes.data() + y * row + 32, red.data(), 32) == 0;
        }));
    EXPECT_TRUE(halves);  // blue left over red right: the writes went first
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

}  // namespace
}  // namespace pennon_render_gpu::picture_target_test
