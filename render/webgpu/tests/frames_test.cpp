// Frames through the layer on the software driver: a clear, a triangle and
// copies each, read back exactly, with no message from the validation layer.
#include "render/webgpu/staging_belt.hpp"
#include "render/webgpu/tests/gpu_fixture.hpp"

#include "quad_frag.spv.h"
#include "quad_vert.spv.h"
#include "triangle_frag.spv.h"
#include "triangle_vert.spv.h"

#include <array>
#include <cstring>

namespace pennon_webgpu::frames_test {
namespace {

using testing::Gpu;
using testing::open_gpu;
using testing::settle;

// Position in clip space at offset 0, colour at 8, 12 bytes in all; triangle_pipeline states the
// same offsets.
struct Vertex {
    float x, y;
    std::uint8_t rgba[4];
};

// 64 texels of 4 bytes fill a 256-byte row exactly. A larger size would need a larger kRow, still
// a multiple of 256.
constexpr std::uint32_t kSize = 64;
constexpr std::uint32_t kRow = 256;  // padded row of the readback

// The shaders take no bindings, so the pipeline layout is empty and the vertex colour alone
// decides the output.
RenderPipeline triangle_pipeline(const Device& device) {
    auto layout = device.create_pipeline_layout({});
    RenderPipelineDescriptor desc;
    desc.layout = layout;
    desc.vertex = device.create_shader_module(triangle_vert);
    desc.fragment = device.create_shader_module(triangle_frag);
    desc.buffers = {{sizeof(Vertex), {{VertexFormat::Float32x2, 0, 0}, {VertexFormat::Unorm8x4, 8, 1}}}};
    return device.create_render_pipeline(desc);
}

// One set of objects is used for all frames. Each frame is settled, checked and unmapped before
// the next, so no frame writes to something still in use.
TEST(Frames, ThreeHundredFramesReadBackExactlyWithoutValidationMessages) {
    Gpu gpu = open_gpu();
    ASSERT_TRUE(gpu.device);
    auto pipeline = triangle_pipeline(gpu.device);
    auto target = gpu.device.create_texture(
        {"target", {kSize, kSize, 1}, 1, 1, TextureFormat::Rgba8Unorm, TextureRenderAttachment | TextureCopySrc});
    auto copy = gpu.device.create_texture(
        {"copy", {kSize, kSize, 1}, 1, 1, TextureFormat::Rgba8Unorm, TextureCopyDst | TextureCopySrc});
    auto vertices = gpu.device.create_buffer({"vertices", 3 * sizeof(Vertex), BufferVertex | BufferCopyDst, false});
    auto readback = gpu.device.create_buffer({"readback", kRow * kSize, BufferMapRead | BufferCopyDst, false});

    for (std::uint32_t frame = 0; frame < 300; ++frame) {
        // Clear blue is always 7 and fill blue at most 6, so the two colours never match and a
        // pixel on the wrong side of the edge can't pass. The casts and remainders keep the values
        // in a byte: frame 256 clears to red 0 again.
        std::uint8_t clear[4] = {std::uint8_t(frame % 256), std::uint8_t(255 - frame % 256), 7, 255};
        std::uint8_t fill[4] = {std::uint8_t((frame * 3) % 256), 200, std::uint8_t(frame % 7), 255};
        // The lower-left half of the target, split on the diagonal through pixel corners.
        std::array<Vertex, 3> tri{{{-1, -1, {}}, {1, -1, {}}, {-1, 1, {}}}};
        // The same colour on all three corners, so every covered pixel has exactly that value.
        for (auto& v : tri) std::memcpy(v.rgba, fill, 4);
        gpu.queue.write_buffer(vertices, 0, {reinterpret_cast<const std::uint8_t*>(tri.data()), sizeof(tri)});

        auto encoder = gpu.device.create_command_encoder();
        ColorAttachment attachment;
        attachment.view = target;
        // Dividing by 255 makes the clear convert back to the same byte.
        attachment.clear = {clear[0] / 255.0, clear[1] / 255.0, clear[2] / 255.0, 1.0};
        auto pass = encoder.begin_render_pass({"frame", {attachment}});
        pass.set_pipeline(pipeline);
        pass.set_vertex_buffer(0, vertices);
        pass.draw(3);
        pass.end();
        // The image goes through a second texture before the buffer, so each copy has to wait for
        // the one before it within a single encoder.
        encoder.copy_texture_to_texture({target, 0, {}}, {copy, 0, {}}, {kSize, kSize, 1});
        encoder.copy_texture_to_buffer({copy, 0, {}}, {readback, {0, kRow, kSize}}, {kSize, kSize, 1});
        bool mapped = false;
        encoder.map_buffer_on_submit(readback, MapMode::Read, [&](MapResult r) { mapped = r == MapResult::Success; });
        gpu.queue.submit({encoder.finish()});
        settle(gpu);
        ASSERT_TRUE(mapped) << "frame " << frame;

        auto bytes = buffer_mapped_range(readback, 0, kRow * kSize);
        // Checked before the loop below indexes up to the last row.
        ASSERT_EQ(bytes.size(), kRow * kSize);
        std::uint32_t wrong = 0;
        for (std::uint32_t y = 0; y < kSize; ++y)
            for (std::uint32_t x = 0; x < kSize; ++x) {
                // Row 0 of the texture is the top; the triangle covers x + y' < 64 with y' from the bottom.
                std::uint32_t from_bottom = kSize - 1 - y;
                if (x + from_bottom == kSize - 1) continue;  // on the diagonal: the fill rule decides
                // At x 0, y 63 the sum is 0, inside the triangle, so the fill is wanted; at x 63,
                // y 0 it is 126, so the clear colour is.
                const std::uint8_t* want = x + from_bottom < kSize - 1 ? fill : clear;
                if (std::memcmp(bytes.data() + y * kRow + x * 4, want, 4) != 0) ++wrong;
            }
        ASSERT_EQ(wrong, 0u) << "frame " << frame;
        // A buffer that is still mapped can't be used in a submission, so the next frame's copy
        // depends on this.
        buffer_unmap(readback);
    }
    EXPECT_EQ(gpu.instance.validation_messages(), 0u);
}

TEST(Frames, TexturedQuadsWithPerDrawTransformsThroughTheBelt) {
    Gpu gpu = open_gpu();
    ASSERT_TRUE(gpu.device);
    const Device& device = gpu.device;
    // The binding takes a dynamic offset and is at least 32 bytes, the size of one transform.
    BindGroupLayoutEntry transform_entry{0, StageVertex, BindingType::UniformBuffer, true, 32};
    auto transform_layout = device.create_bind_group_layout(std::span(&transform_entry, 1));
    BindGroupLayoutEntry bitmap_entries[] = {{0, StageFragment, BindingType::SampledTexture, false, 0},
                                             {1, StageFragment, BindingType::Sampler, false, 0}};
    auto bitmap_layout = device.create_bind_group_layout(bitmap_entries);
    // The position in this array is the group index: transforms are set as group 0 and the bitmap
    // as group 1.
    BindGroupLayout layouts[] = {transform_layout, bitmap_layout};
    RenderPipelineDescriptor desc;
    desc.layout = device.create_pipeline_layout(layouts);
    desc.vertex = device.create_shader_module(quad_vert);
    desc.fragment = device.create_shader_module(quad_frag);
    // Sixteen bytes a vertex: position at 0, texture coordinate at 8, matching the four floats per
    // vertex in the quad.
    desc.buffers = {{16, {{VertexFormat::Float32x2, 0, 0}, {VertexFormat::Float32x2, 8, 1}}}};
    auto pipeline = device.create_render_pipeline(desc);

    // A 2x2 bitmap, one colour per texel, drawn with nearest sampling.
    const std::uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    auto bitmap =
        device.create_texture({"bitmap", {2, 2, 1}, 1, 1, TextureFormat::Rgba8Unorm, TextureBinding | TextureCopyDst});
    // Two texels make a row of 8 bytes; the 256-byte rule is for encoder copies and doesn't hold
    // for queue writes.
    gpu.queue.write_texture({bitmap, 0, {}}, texels, {0, 8, 2}, {2, 2, 1});
    // The defaults filter to the nearest texel, and the exact comparison relies on that: blending
    // would mix colours at the block edges.
    auto sampler = device.create_sampler({});
    BindGroupEntry bitmap_group_entries[2];
    bitmap_group_entries[0].binding = 0;
    bitmap_group_entries[0].texture = bitmap;
    bitmap_group_entries[1].binding = 1;
    bitmap_group_entries[1].sampler = sampler;
    auto bitmap_group = device.create_bind_group(bitmap_layout, bitmap_group_entries);

    // Six vertices of x, y, u, v over the unit square, with the texture coordinate equal to the
    // position.
    const float quad[24] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 0, 1, 0, 1};
    auto vertices = device.create_buffer({"quad", sizeof(quad), BufferVertex | BufferCopyDst, false});
    // Four slots of 256 bytes. A transform needs only 32, but dynamic offsets must be aligned, and
    // 256 satisfies WebGPU's default limit.
    auto transforms = device.create_buffer({"transforms", 4 * 256, BufferUniform | BufferCopyDst, false});
    BindGroupEntry transform_group_entry;
    transform_group_entry.buffer = transforms;
    // Binds a window of one transform that the dynamic offset moves. With the whole buffer bound,
    // an offset other than 0 would run past its end.
    transform_group_entry.size = 32;
    auto transform_group = device.create_bind_group(transform_layout, std::span(&transform_group_entry, 1));
    auto target = device.create_texture(
        {"target", {kSize, kSize, 1}, 1, 1, TextureFormat::Rgba8Unorm, TextureRenderAttachment | TextureCopySrc});
    auto readback = device.create_buffer({"readback", kRow * kSize, BufferMapRead | BufferCopyDst, false});

    // A round writes 96 bytes of vertices and 4 * 32 of transforms, 224 in all, far below the
    // 65536 of a chunk. That is why one chunk is enough.
    StagingBelt belt(device, 1 << 16);
    for (int round = 0; round < 3; ++round) {
        auto encoder = device.create_command_encoder();
        // The belt hands back memory to fill and puts the copy in the encoder. This must come
        // before the render pass begins, as copies can't be recorded inside one.
        auto bytes = belt.write_buffer(encoder, vertices, 0, sizeof(quad));
        ASSERT_EQ(bytes.size(), sizeof(quad));
        std::memcpy(bytes.data(), quad, sizeof(quad));
        // Four quads, one per 32x32 quarter: scale the unit square by 1 and move it.
        for (int i = 0; i < 4; ++i) {
            // Moves by (-1, -1), (0, -1), (-1, 0) and (0, 0) for i from 0 to 3. Clip space is 2
            // wide over 64 pixels, so a unit square covers 32.
            float dx = (i % 2) ? 0.0f : -1.0f, dy = (i / 2) ? 0.0f : -1.0f;
            // Two rows of four floats, each with its move in the third place, so x becomes x + dx
            // and y becomes y + dy.
            float t[8] = {1, 0, dx, 0, 0, 1, dy, 0};
            auto slot = belt.write_buffer(encoder, transforms, 256 * i, sizeof(t));
            std::memcpy(slot.data(), t, sizeof(t));
        }
        ColorAttachment attachment;
        attachment.view = target;
        auto pass = encoder.begin_render_pass({"quads", {attachment}});
        pass.set_pipeline(pipeline);
        pass.set_vertex_buffer(0, vertices);
        pass.set_bind_group(1, bitmap_group);
        for (std::uint32_t i = 0; i < 4; ++i) {
            std::uint32_t offset = 256 * i;
            // One group serves all four draws; only the offset changes, through 0, 256, 512 and
            // 768.
            pass.set_bind_group(0, transform_group, std::span(&offset, 1));
            pass.draw(6);
        }
        pass.end();
        encoder.copy_texture_to_buffer({target, 0, {}}, {readback, {0, kRow, kSize}}, {kSize, kSize, 1});
        // The order matters: finish ends the writing before the submission uses the chunks, and
        // recall asks for them back only once the submission is made.
        belt.finish();
        gpu.queue.submit({encoder.finish()});
        belt.recall();
        // Nothing comes back before the submission is done.
        EXPECT_EQ(belt.chunks_free(), 0u);
        bool mapped = false;
        buffer_map_async(readback, MapMode::Read, 0, kRow * kSize,
                         [&](MapResult r) { mapped = r == MapResult::Success; });
        settle(gpu);
        ASSERT_TRUE(mapped);
        // The chunk is free again only after settle, when the work that read from it is done.
        EXPECT_EQ(belt.chunks_free(), 1u);
        EXPECT_EQ(belt.chunks_made(), 1u);  // the same chunk every round
        auto pixels = buffer_mapped_range(readback, 0, kRow * kSize);
        // Each quarter shows the whole bitmap: 16x16 texel blocks. uv (0,0) is the
        // bitmap's first row, drawn at the quarter's bottom (y up in clip space).
        std::uint32_t wrong = 0;
        for (std::uint32_t y = 0; y < kSize; ++y)
            for (std::uint32_t x = 0; x < kSize; ++x) {
                // At pixel (0, 0), u is 0 and v is 1, which picks texel 2, the blue one at byte 8.
                // At y 31, v is 0 and the red texel is wanted.
                std::uint32_t u = (x % 32) / 16, v = 1 - (y % 32) / 16;
                if (std::memcmp(pixels.data() + y * kRow + x * 4, texels + (v * 2 + u) * 4, 4) != 0) ++wrong;
            }
        EXPECT_EQ(wrong, 0u) << "round " << round;
        // Needed before the next round copies into the same buffer.
        buffer_unmap(readback);
    }
    EXPECT_EQ(gpu.instance.validation_messages(), 0u);
}

}  // namespace
}  // namespace pennon_webgpu::frames_test
