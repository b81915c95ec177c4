// Objects dropped while the GPU may still use them live until their
// submission is done; the pipeline cache carries compiled pipelines over.
#include "render/webgpu/tests/gpu_fixture.hpp"

#include "triangle_frag.spv.h"
#include "triangle_vert.spv.h"

#include <cstring>

namespace pennon_webgpu::lifetime_test {
namespace {

using testing::Gpu;
using testing::open_gpu;

RenderPipeline make_pipeline(const Device& device) {
    RenderPipelineDescriptor desc;
    desc.layout = device.create_pipeline_layout({});
    desc.vertex = device.create_shader_module(triangle_vert);
    desc.fragment = device.create_shader_module(triangle_frag);
    desc.buffers = {{12, {{VertexFormat::Float32x2, 0, 0}, {VertexFormat::Unorm8x4, 8, 1}}}};
    return device.create_render_pipeline(desc);
}

TEST(Lifetime, DroppedObjectsWaitForTheirSubmission) {
    Gpu gpu = open_gpu();
    ASSERT_TRUE(gpu.device);
    std::uint64_t before = gpu.device.allocator_report().allocated;
    SubmissionIndex index;
    {
        auto pipeline = make_pipeline(gpu.device);
        // Past a memory block, so its memory is its own and goes with it.
        auto vertices = gpu.device.create_buffer({"v", 20u << 20, BufferVertex | BufferCopyDst, false});
        auto target =
            gpu.device.create_texture({"t", {32, 32, 1}, 1, 1, TextureFormat::Rgba8Unorm, TextureRenderAttachment});
        auto encoder = gpu.device.create_command_encoder();
        ColorAttachment attachment;
        attachment.view = target;
        auto pass = encoder.begin_render_pass({"p", {attachment}});
        pass.set_pipeline(pipeline);
        pass.set_vertex_buffer(0, vertices);
        pass.draw(3);
        pass.end();
        index = gpu.queue.submit({encoder.finish()});
    }
    // Every handle is gone; the submission still holds the objects.
    EXPECT_GE(gpu.device.allocator_report().allocated, before + (20u << 20));
    ASSERT_EQ(gpu.device.poll(true, index, 2'000'000'000), PollStatus::Complete);
    EXPECT_EQ(gpu.device.allocator_report().allocated, before);
    EXPECT_EQ(gpu.instance.validation_messages(), 0u);
}

TEST(Lifetime, MappingWaitsForTheLastSubmissionThatUsedTheBuffer) {
    Gpu gpu = open_gpu();
    ASSERT_TRUE(gpu.device);
    auto source = gpu.device.create_buffer({"s", 256, BufferCopySrc | BufferCopyDst, false});
    auto readback = gpu.device.create_buffer({"r", 256, BufferMapRead | BufferCopyDst, false});
    std::vector<std::uint8_t> bytes(256);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i ^ 0x5a);
    gpu.queue.write_buffer(source, 0, bytes);
    auto encoder = gpu.device.create_command_encoder();
    encoder.copy_buffer_to_buffer(source, 0, readback, 0, 256);
    gpu.queue.submit({encoder.finish()});
    MapResult result = MapResult::Aborted;
    bool called = false;
    buffer_map_async(readback, MapMode::Read, 0, 256, [&](MapResult r) {
        called = true;
        result = r;
    });
    EXPECT_FALSE(called);  // callbacks come from polls only
    EXPECT_TRUE(buffer_mapped_range(readback, 0, 256).empty());
    // A second request while one is pending is refused.
    gpu.device.push_error_scope(ErrorFilter::Validation);
    buffer_map_async(readback, MapMode::Read, 0, 256, nullptr);
    auto refused = gpu.device.pop_error_scope();
    EXPECT_TRUE(refused && refused->has_value());
    testing::settle(gpu);
    ASSERT_TRUE(called);
    EXPECT_EQ(result, MapResult::Success);
    auto mapped = buffer_mapped_range(readback, 0, 256);
    ASSERT_EQ(mapped.size(), 256u);
    EXPECT_TRUE(std::equal(mapped.begin(), mapped.end(), bytes.begin()));
    buffer_unmap(readback);
    EXPECT_EQ(gpu.instance.validation_messages(), 0u);
}

TEST(Lifetime, PipelineCacheDataSeedsANewDevice) {
    Gpu gpu = open_gpu();
    ASSERT_TRUE(gpu.device);
    auto pipeline = make_pipeline(gpu.device);
    auto data = gpu.device.pipeline_cache_data();
    // The driver's header: its length, version one, and the adapter's vendor and device.
    ASSERT_GE(data.size(), 32u);
    std::uint32_t header[4];
    std::memcpy(header, data.data(), sizeof header);
    EXPECT_GE(header[0], 32u);
    EXPECT_EQ(header[1], 1u);
    EXPECT_EQ(header[2], gpu.adapter.info().vendor);
    EXPECT_EQ(header[3], gpu.adapter.info().device);
    DeviceDescriptor desc;
    desc.required_limits = gpu.adapter.limits();
    desc.pipeline_cache_data = data;
    auto second = gpu.adapter.request_device(desc);
    ASSERT_TRUE(second);
    EXPECT_GE(second->first.pipeline_cache_data().size(), data.size());
    // Data that isn't a cache is set aside, not an error.
    desc.pipeline_cache_data = {1, 2, 3, 4};
    EXPECT_TRUE(gpu.adapter.request_device(desc));
    EXPECT_EQ(gpu.instance.validation_messages(), 0u);
}

}  // namespace
}  // namespace pennon_webgpu::lifetime_test
