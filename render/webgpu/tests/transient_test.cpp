// Transient attachments: a multisampled picture drawn in one pass, resolved
// and not stored, reads back as drawn; what such an attachment may not do.
#include "render/webgpu/tests/gpu_fixture.hpp"

#include "triangle_frag.spv.h"
#include "triangle_vert.spv.h"

#include <array>
#include <cstring>

namespace pennon_webgpu::transient_test {
namespace {

using testing::Gpu;
using testing::open_gpu;
using testing::settle;

// Position takes 8 bytes and colour 4; the pipeline's stride and its attribute offset 8 depend on
// this order.
struct TransientVertex {
    float x, y;
    std::uint8_t rgba[4];
};
constexpr std::uint32_t kTransientSide = 16;
// The 16 texels of a row fill 64 bytes; the rest pads it to the 256-byte row alignment that WebGPU
// asks of the copy.
constexpr std::uint32_t kTransientRow = 256;

TEST(TransientAttachments, AResolvedPassOfOneReadsBackAsDrawn) {
    Gpu gpu = open_gpu();
    ASSERT_TRUE(gpu.device);
    RenderPipelineDescriptor desc;
    desc.layout = gpu.device.create_pipeline_layout({});
    desc.vertex = gpu.device.create_shader_module(triangle_vert);
    desc.fragment = gpu.device.create_shader_module(triangle_frag);
    desc.buffers = {{sizeof(TransientVertex), {{VertexFormat::Float32x2, 0, 0}, {VertexFormat::Unorm8x4, 8, 1}}}};
    // Must equal the sample count of the attachment drawn into, 4 here, or the pipeline does not
    // fit the pass.
    desc.sample_count = 4;
    auto pipeline = gpu.device.create_render_pipeline(desc);
    const Extent3d size{kTransientSide, kTransientSide, 1};
    // The multisampled texture has no copy usage, so its picture can be seen only through the
    // resolve target.
    auto samples = gpu.device.create_texture(
        {"samples", size, 1, 4, TextureFormat::Rgba8Unorm, TextureRenderAttachment | TextureTransientAttachment});
    auto resolved = gpu.device.create_texture(
        {"resolved", size, 1, 1, TextureFormat::Rgba8Unorm, TextureRenderAttachment | TextureCopySrc});
    // The left half, edge on a pixel boundary.
    std::array<TransientVertex, 6> half{{{-1, -1, {}}, {0, -1, {}}, {-1, 1, {}}, {-1, 1, {}}, {0, -1, {}}, {0, 1, {}}}};
    // The edge at clip x = 0 falls between pixels 7 and 8 of 16. All four samples of a pixel
    // therefore agree, the resolve blends nothing, and the bytes can be compared exactly.
    for (auto& v : half) std::memcpy(v.rgba, std::array<std::uint8_t, 4>{200, 100, 50, 255}.data(), 4);
    auto vertices = gpu.device.create_buffer({"half", sizeof(half), BufferVertex | BufferCopyDst, false});
    gpu.queue.write_buffer(vertices, 0, {reinterpret_cast<const std::uint8_t*>(half.data()), sizeof(half)});
    auto readback =
        gpu.device.create_buffer({"readback", kTransientRow * kTransientSide, BufferMapRead | BufferCopyDst, false});
    auto encoder = gpu.device.create_command_encoder();
    ColorAttachment color;
    color.view = samples;
    color.resolve_target = resolved;
    color.clear = {0, 0, 1, 1};
    // The samples are dropped when the pass ends; the resolve into `resolved` happens within the
    // pass and is what remains.
    color.store = false;
    auto pass = encoder.begin_render_pass({"transient", {color}});
    pass.set_pipeline(pipeline);
    pass.set_vertex_buffer(0, vertices);
    pass.draw(6);
    pass.end();
    encoder.copy_texture_to_buffer({resolved, 0, {}}, {readback, {0, kTransientRow, kTransientSide}}, size);
    bool mapped = false;
    encoder.map_buffer_on_submit(readback, MapMode::Read, [&](MapResult r) { mapped = r == MapResult::Success; });
    // Here the scope must come back empty: it encloses both finish() and submit(), so an error
    // from either stops the test before it waits for the map.
    gpu.device.push_error_scope(ErrorFilter::Validation);
    gpu.queue.submit({encoder.finish()});
    auto error = gpu.device.pop_error_scope();
    ASSERT_TRUE(error && !*error);
    settle(gpu);
    ASSERT_TRUE(mapped);
    auto bytes = buffer_mapped_range(readback, 0, kTransientRow * kTransientSide);
    std::uint32_t wrong = 0;
    for (std::uint32_t y = 0; y < kTransientSide; ++y)
        for (std::uint32_t x = 0; x < kTransientSide; ++x) {
            // Columns 0 to 7 hold the drawn colour and columns 8 to 15 the clear colour, blue 1
            // read back as 255.
            const std::uint8_t left[4] = {200, 100, 50, 255}, right[4] = {0, 0, 255, 255};
            wrong +=
                std::memcmp(bytes.data() + y * kTransientRow + x * 4, x < kTransientSide / 2 ? left : right, 4) != 0;
        }
    EXPECT_EQ(wrong, 0u);
    buffer_unmap(readback);

    // Refused: a transient attachment that is copied from, or a pass that loads or stores it.
    gpu.device.push_error_scope(ErrorFilter::Validation);
    // The same description as `samples` with TextureCopySrc added, so the refusal can come from
    // that usage alone.
    gpu.device.create_texture({"copied", size, 1, 4, TextureFormat::Rgba8Unorm,
                               TextureRenderAttachment | TextureTransientAttachment | TextureCopySrc});
    auto refused = gpu.device.pop_error_scope();
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->has_value());
    // One rule is broken at a time: the first round loads without storing, the second clears and
    // stores.
    for (bool load : {true, false}) {
        auto again = gpu.device.create_command_encoder();
        // The copy keeps the views and the resolve target of the pass that succeeded above, so
        // load and store are all that change.
        ColorAttachment kept = color;
        kept.load = load ? LoadOp::Load : LoadOp::Clear;
        kept.store = !load;
        auto p = again.begin_render_pass({"kept", {kept}});
        p.end();
        gpu.device.push_error_scope(ErrorFilter::Validation);
        auto buffer = again.finish();
        auto scope = gpu.device.pop_error_scope();
        ASSERT_TRUE(scope);
        EXPECT_TRUE(scope->has_value()) << (load ? "loaded" : "stored");
    }
    EXPECT_EQ(gpu.instance.validation_messages(), 0u);
}

}  // namespace
}  // namespace pennon_webgpu::transient_test
