// Timestamp queries on the software driver: pass, encoder and in-pass writes
// resolve to increasing ticks, unwritten queries to 0, misuse is refused; and
// the refusals of region resolves outside passes.
#include "render/webgpu/tests/gpu_fixture.hpp"

#include "triangle_frag.spv.h"
#include "triangle_vert.spv.h"

#include <cstring>

namespace pennon_webgpu::timestamps_test {
namespace {

using testing::Gpu;
using testing::open_gpu;
using testing::settle;

// The colour starts at byte 8 and the stride is 12; the pipeline's attribute offsets repeat this
// layout and must change with it.
struct Vertex {
    float x, y;
    std::uint8_t rgba[4];
};

// Resolves the first `count` queries into 64-bit ticks. It finishes and submits the caller's
// encoder, so nothing more can be recorded there afterwards. A failed map gives an empty vector,
// which callers detect by its size.
std::vector<std::uint64_t> read_queries(const Gpu& gpu, CommandEncoder& encoder, const QuerySet& set,
                                        std::uint32_t count) {
    // Two buffers are needed because WebGPU lets a MapRead buffer have CopyDst as its one other
    // usage, so the resolve cannot go straight into mappable memory.
    auto resolved = gpu.device.create_buffer({"resolved", 8 * count, BufferQueryResolve | BufferCopySrc, false});
    auto readback = gpu.device.create_buffer({"readback", 8 * count, BufferMapRead | BufferCopyDst, false});
    encoder.resolve_query_set(set, 0, count, resolved, 0);
    encoder.copy_buffer_to_buffer(resolved, 0, readback, 0, 8 * count);
    bool mapped = false;
    // The map request is recorded before finish() and takes effect with the submission; `mapped`
    // is set by the callback, which settle() waits for below.
    encoder.map_buffer_on_submit(readback, MapMode::Read, [&](MapResult r) { mapped = r == MapResult::Success; });
    gpu.queue.submit({encoder.finish()});
    settle(gpu);
    std::vector<std::uint64_t> out(count);
    if (!mapped) return {};
    // The ticks are copied out before the unmap, since the mapped range is not valid after it.
    std::memcpy(out.data(), buffer_mapped_range(readback, 0, 8 * count).data(), 8 * count);
    buffer_unmap(readback);
    return out;
}

TEST(Timestamps, PassEncoderAndInPassWritesResolveInOrderAndUnwrittenOnesToZero) {
    Gpu gpu = open_gpu();
    ASSERT_TRUE(gpu.device);
    constexpr Features kAll = FeatureTimestampQuery | FeatureTimestampInEncoders | FeatureTimestampInPasses;
    ASSERT_EQ(gpu.adapter.features() & kAll, kAll) << "the software driver times its work";
    // The fixture's device has no optional features: ask again with the timestamps.
    DeviceDescriptor desc;
    desc.required_limits = gpu.adapter.limits();
    desc.required_features = kAll;
    auto made = gpu.adapter.request_device(desc);
    ASSERT_TRUE(made);
    // Device and queue are replaced together, before any resource is made, because read_queries
    // takes both from `gpu` and resources of one device cannot be used on another.
    gpu.device = made->first;
    gpu.queue = made->second;
    EXPECT_GT(gpu.queue.timestamp_period(), 0.0f);

    const Device& device = gpu.device;
    auto layout = device.create_pipeline_layout({});
    RenderPipelineDescriptor pd;
    pd.layout = layout;
    pd.vertex = device.create_shader_module(triangle_vert);
    pd.fragment = device.create_shader_module(triangle_frag);
    pd.buffers = {{sizeof(Vertex), {{VertexFormat::Float32x2, 0, 0}, {VertexFormat::Unorm8x4, 8, 1}}}};
    auto pipeline = device.create_render_pipeline(pd);
    auto vertices = device.create_buffer({"vertices", 3 * sizeof(Vertex), BufferVertex | BufferCopyDst, false});
    // The triangle covers half the target and just gives the pass work to time; its pixels are not
    // read back.
    Vertex tri[3] = {{-1, -1, {255, 0, 0, 255}}, {1, -1, {255, 0, 0, 255}}, {-1, 1, {255, 0, 0, 255}}};
    gpu.queue.write_buffer(vertices, 0, {reinterpret_cast<const std::uint8_t*>(tri), sizeof(tri)});
    auto target =
        device.create_texture({"target", {256, 256, 1}, 1, 1, TextureFormat::Rgba8Unorm, TextureRenderAttachment});
    // Queries 0 and 4 are written by the encoder around the pass, 1 and 3 at the pass's beginning
    // and end, and 2 inside it, so the index order is also the recording order.
    auto set = device.create_query_set({"times", 6});

    // Two frames on the same query set: each resets what it writes.
    for (int frame = 0; frame < 2; ++frame) {
        auto encoder = device.create_command_encoder();
        encoder.write_timestamp(set, 0);
        ColorAttachment color;
        color.view = target;
        RenderPassDescriptor rp{"timed", {color}};
        // The pass takes 1 for its beginning and 3 for its end, leaving 2 for the write between
        // the two draws.
        rp.timestamp_writes = RenderPassTimestampWrites{set, 1, 3};
        auto pass = encoder.begin_render_pass(rp);
        pass.set_pipeline(pipeline);
        pass.set_vertex_buffer(0, vertices);
        pass.draw(3);
        pass.write_timestamp(set, 2);
        pass.draw(3);
        pass.end();
        encoder.write_timestamp(set, 4);
        // Query 5 is never written.
        auto ticks = read_queries(gpu, encoder, set, 6);
        // An empty result from a failed map stops here, before the indexing below.
        ASSERT_EQ(ticks.size(), 6u);
        // Equal ticks are accepted, as two writes may fall within one tick. The loop stops at
        // query 4, since the 0 of query 5 would break the order.
        for (int i = 1; i < 5; ++i) EXPECT_LE(ticks[i - 1], ticks[i]) << "frame " << frame << " query " << i;
        // A written query must differ from 0, or the check of query 5 below would tell nothing.
        EXPECT_GT(ticks[0], 0u);
        EXPECT_EQ(ticks[5], 0u);
    }
    EXPECT_EQ(gpu.instance.validation_messages(), 0u);
}

TEST(Timestamps, MisuseIsRefusedBeforeTheDriver) {
    Gpu gpu = open_gpu();
    ASSERT_TRUE(gpu.device);
    // Without the feature no query set is made.
    gpu.device.push_error_scope(ErrorFilter::Validation);
    // The fixture's device is used on purpose: it was opened without optional features.
    auto refused = gpu.device.create_query_set({"times", 2});
    auto error = gpu.device.pop_error_scope();
    ASSERT_TRUE(error && *error);

    DeviceDescriptor desc;
    desc.required_limits = gpu.adapter.limits();
    // The encoder and in-pass features are left out so that the two cases needing them are refused
    // for that reason.
    desc.required_features = FeatureTimestampQuery;
    auto made = gpu.adapter.request_device(desc);
    ASSERT_TRUE(made);
    const Device& device = made->first;
    auto set = device.create_query_set({"times", 2});
    auto target =
        device.create_texture({"target", {16, 16, 1}, 1, 1, TextureFormat::Rgba8Unorm, TextureRenderAttachment});
    // Despite its name this buffer lacks BufferQueryResolve, which is what its case relies on.
    auto resolve_only = device.create_buffer({"plain", 256, BufferCopySrc, false});
    // At 512 bytes there is room for one tick at offset 8, so that case fails on WebGPU's 256-byte
    // alignment and not on size.
    auto resolved = device.create_buffer({"resolved", 512, BufferQueryResolve, false});
    ColorAttachment color;
    color.view = target;
    struct Case {
        const char* what;
        std::function<void(CommandEncoder&)> record;
    };
    // The set holds queries 0 and 1. Index 2 is therefore past it, and so is a resolve of two
    // queries from 1, which would end at 3.
    const Case cases[] = {
        {"index past the set",
         [&](CommandEncoder& e) {
             RenderPassDescriptor rp{"p", {color}};
             rp.timestamp_writes = RenderPassTimestampWrites{set, 0, 2};
             e.begin_render_pass(rp).end();
         }},
        {"one query for both ends",
         [&](CommandEncoder& e) {
             RenderPassDescriptor rp{"p", {color}};
             rp.timestamp_writes = RenderPassTimestampWrites{set, 1, 1};
             e.begin_render_pass(rp).end();
         }},
        {"encoder writes without their feature", [&](CommandEncoder& e) { e.write_timestamp(set, 0); }},
        {"in-pass writes without their feature",
         [&](CommandEncoder& e) {
             auto pass = e.begin_render_pass({"p", {color}});
             pass.write_timestamp(set, 0);
             pass.end();
         }},
        {"resolve into a buffer not made for it",
         [&](CommandEncoder& e) { e.resolve_query_set(set, 0, 2, resolve_only, 0); }},
        {"resolve at an unaligned offset", [&](CommandEncoder& e) { e.resolve_query_set(set, 0, 1, resolved, 8); }},
        {"resolve past the set", [&](CommandEncoder& e) { e.resolve_query_set(set, 1, 2, resolved, 0); }},
    };
    for (const Case& c : cases) {
        auto encoder = device.create_command_encoder();
        // Recording happens before the scope is pushed: a misuse is kept in the encoder and raised
        // by finish(), so the scope has to enclose that call.
        c.record(encoder);
        device.push_error_scope(ErrorFilter::Validation);
        auto buffer = encoder.finish();
        auto caught = device.pop_error_scope();
        EXPECT_TRUE(caught && *caught) << c.what;
    }
    // The driver's validation layer must have stayed silent, which shows that the refusals came
    // before any bad call reached it.
    EXPECT_EQ(gpu.instance.validation_messages(), 0u);
}

TEST(RegionResolve, MisuseIsRefusedBeforeTheDriver) {
    Gpu gpu = open_gpu();
    ASSERT_TRUE(gpu.device);
    ASSERT_TRUE(gpu.adapter.features() & FeatureTextureRegionResolve);
    DeviceDescriptor desc;
    desc.required_limits = gpu.adapter.limits();
    desc.required_features = FeatureTextureRegionResolve;
    auto made = gpu.adapter.request_device(desc);
    ASSERT_TRUE(made);
    const Device& device = made->first;
    // All the textures are 16 x 16 with one level, so they differ in samples, format and usage
    // alone.
    auto texture = [&](std::uint32_t samples, TextureFormat format, std::uint32_t usage) {
        return device.create_texture({"t", {16, 16, 1}, 1, samples, format, usage});
    };
    auto many = texture(4, TextureFormat::Rgba8Unorm, TextureRenderAttachment);
    auto one = texture(1, TextureFormat::Rgba8Unorm, TextureCopyDst);
    // This one and not_copy_dst each differ from `one` in a single property, so their cases cannot
    // be refused for another reason.
    auto other_format = texture(1, TextureFormat::Bgra8Unorm, TextureCopyDst);
    auto not_copy_dst = texture(1, TextureFormat::Rgba8Unorm, TextureRenderAttachment);
    auto many_too = texture(4, TextureFormat::Rgba8Unorm, TextureRenderAttachment);
    struct Case {
        const char* what;
        Texture from, to;
        Origin3d at;
        Extent3d size;
    };
    // In the last case 10 + 8 = 18 passes the width of 16, while the 4 rows fit.
    const Case cases[] = {
        {"a single-sampled source", one, one, {}, {4, 4, 1}},
        {"a multisampled destination", many, many_too, {}, {4, 4, 1}},
        {"textures of two formats", many, other_format, {}, {4, 4, 1}},
        {"a destination not made for copies", many, not_copy_dst, {}, {4, 4, 1}},
        {"a region past the source", many, one, {10, 0, 0}, {8, 4, 1}},
    };
    for (const Case& c : cases) {
        auto encoder = device.create_command_encoder();
        encoder.resolve_texture({c.from, 0, c.at}, {c.to, 0, {}}, c.size);
        device.push_error_scope(ErrorFilter::Validation);
        auto buffer = encoder.finish();
        auto caught = device.pop_error_scope();
        EXPECT_TRUE(caught && *caught) << c.what;
    }
    // The fixture's device has not asked for the feature.
    auto encoder = gpu.device.create_command_encoder();
    encoder.resolve_texture({many, 0, {}}, {one, 0, {}}, {4, 4, 1});
    // Error scopes belong to a device, so this one is pushed on the encoder's own device and not
    // on the one made above.
    gpu.device.push_error_scope(ErrorFilter::Validation);
    auto buffer = encoder.finish();
    auto caught = gpu.device.pop_error_scope();
    EXPECT_TRUE(caught && *caught);
    EXPECT_EQ(gpu.instance.validation_messages(), 0u);
}

}  // namespace
}  // namespace pennon_webgpu::timestamps_test
