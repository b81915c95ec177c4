// Fetch passes: draws that read the colour attachment under them, each read
// seeing the draws before it in the same pass, single-sampled and resolved from
// four samples, with plain pipelines drawn between them; and what is refused.
#include "render/webgpu/tests/gpu_fixture.hpp"

#include "fetch_add_frag.spv.h"
#include "fetch_add_ms_frag.spv.h"
#include "triangle_frag.spv.h"
#include "triangle_vert.spv.h"

#include <array>
#include <cstring>

namespace pennon_webgpu::fetch_test {
namespace {

using testing::Gpu;
using testing::settle;

// Twelve bytes: the position at offset 0 and the colour at 8. The vertex attributes in
// make_fetch_pipelines repeat these offsets by hand, so the two must change together.
struct FetchVertex {
    float x, y;
    std::uint8_t rgba[4];
};
constexpr std::uint32_t kFetchSide = 32;
// 32 texels take 128 bytes, padded to the 256 that a texture to buffer copy requires.
constexpr std::uint32_t kFetchRow = 256;

// A failure on the way returns a Gpu whose device is empty, so callers must check the device
// before using anything else.
Gpu open_fetch_gpu() {
    // Has to come before the instance is created, as that is when drivers are looked up.
    pennon_testlib::use_software_driver();
    Gpu gpu;
    InstanceDescriptor desc;
    desc.backends = api_bit(Api::Vulkan);
    desc.flags.validation = true;
    gpu.instance = Instance::create(desc);
    gpu.adapter = gpu.instance.request_adapter({});
    if (!gpu.adapter) return gpu;
    DeviceDescriptor device;
    device.required_limits = gpu.adapter.limits();
    // The mask keeps the one feature the tests need, and gives none when the adapter lacks it. The
    // device request then still goes through, and the test's own check of the features reports
    // what is missing.
    device.required_features = gpu.adapter.features() & FeatureFramebufferFetch;
    auto made = gpu.adapter.request_device(device);
    if (!made) return gpu;
    gpu.device = made->first;
    gpu.queue = made->second;
    return gpu;
}

// Two triangles over the whole target, each vertex of this colour.
Buffer fetch_quad(const Gpu& gpu, std::array<std::uint8_t, 4> rgba) {
    std::array<FetchVertex, 6> quad{{{-1, -1, {}}, {1, -1, {}}, {-1, 1, {}}, {-1, 1, {}}, {1, -1, {}}, {1, 1, {}}}};
    // All six vertices get one colour, so interpolation can't change it and the results can be
    // compared exactly.
    for (auto& v : quad) std::memcpy(v.rgba, rgba.data(), 4);
    auto buffer = gpu.device.create_buffer({"quad", sizeof(quad), BufferVertex | BufferCopyDst, false});
    gpu.queue.write_buffer(buffer, 0, {reinterpret_cast<const std::uint8_t*>(quad.data()), sizeof(quad)});
    return buffer;
}

// The layout is kept because the bind group for the attachment has to be made from the same one
// that the add pipeline uses.
struct FetchPipelines {
    BindGroupLayout input;
    RenderPipeline add, plain;
};

// One descriptor serves both pipelines, so vertex input and sample count are sure to match. The
// sample count must also be that of the attachment they draw to.
FetchPipelines make_fetch_pipelines(const Device& device, std::uint32_t samples) {
    FetchPipelines p;
    BindGroupLayoutEntry entry{0, StageFragment, BindingType::InputAttachment};
    p.input = device.create_bind_group_layout({&entry, 1});
    RenderPipelineDescriptor desc;
    desc.vertex = device.create_shader_module(triangle_vert);
    // The stride is 12 bytes, with two floats at 0 and the colour, as four normalized bytes, at 8.
    desc.buffers = {{sizeof(FetchVertex), {{VertexFormat::Float32x2, 0, 0}, {VertexFormat::Unorm8x4, 8, 1}}}};
    desc.sample_count = samples;
    desc.layout = device.create_pipeline_layout({&p.input, 1});
    // Reading a multisampled attachment takes a shader of its own. Both arrays are turned into
    // spans because arrays of different lengths have no common type for the conditional.
    desc.fragment = device.create_shader_module(samples > 1 ? std::span<const std::uint32_t>(fetch_add_ms_frag)
                                                            : std::span<const std::uint32_t>(fetch_add_frag));
    desc.fetch = true;
    p.add = device.create_render_pipeline(desc);
    // Layout, fragment shader and fetch flag change as a set: the plain shader is given no
    // bindings and doesn't declare a read of the attachment.
    desc.layout = device.create_pipeline_layout({});
    desc.fragment = device.create_shader_module(triangle_frag);
    desc.fetch = false;
    p.plain = device.create_render_pipeline(desc);
    return p;
}

TEST(FetchPasses, EachReadSeesTheDrawsBeforeItInThePass) {
    Gpu gpu = open_fetch_gpu();
    ASSERT_TRUE(gpu.device);
    ASSERT_TRUE(gpu.device.features() & FeatureFramebufferFetch);
    // Under the stale-fetch test switch every read sees the attachment as the
    // pass began: each add starts again from the clear colour, in a clearing pass
    // and in a loading one, and what was drawn is kept after the pass.
    for (auto [samples, stale] : {std::pair{1u, false}, {4u, false}, {1u, true}, {4u, true}}) {
        SCOPED_TRACE(::testing::Message() << samples << (stale ? " stale" : ""));
        // Set before anything is made or recorded in this round, as the previous round may have
        // left it the other way.
        gpu.device.stale_fetch_for_test(stale);
        FetchPipelines p = make_fetch_pipelines(gpu.device, samples);
        // The texture is drawn to and read as input in one pass, so it needs both usages. The copy
        // usage serves the single-sampled rounds, where it is read back directly.
        const std::uint32_t attachment_usage = TextureRenderAttachment | TextureInputAttachment | TextureCopySrc;
        auto drawn = gpu.device.create_texture(
            {"drawn", {kFetchSide, kFetchSide, 1}, 1, samples, TextureFormat::Rgba8Unorm, attachment_usage});
        // Stays empty for one sample, and as an empty resolve target asks for no resolve.
        Texture resolved;
        if (samples > 1)
            resolved = gpu.device.create_texture({"resolved",
                                                  {kFetchSide, kFetchSide, 1},
                                                  1,
                                                  1,
                                                  TextureFormat::Rgba8Unorm,
                                                  TextureRenderAttachment | TextureCopySrc});
        BindGroupEntry entry;
        entry.binding = 0;
        // The input must be the very texture that the pass draws to; a different one is refused,
        // as the other test shows.
        entry.texture = drawn;
        auto under = gpu.device.create_bind_group(p.input, {&entry, 1});
        // Alpha 0 leaves the cleared alpha of 255 as it is through every add.
        auto add = fetch_quad(gpu, {40, 30, 20, 0});
        auto red = fetch_quad(gpu, {100, 0, 0, 255});
        auto readback =
            gpu.device.create_buffer({"readback", kFetchRow * kFetchSide, BufferMapRead | BufferCopyDst, false});

        auto encoder = gpu.device.create_command_encoder();
        ColorAttachment color;
        color.view = drawn;
        color.resolve_target = resolved;
        // Given in 255ths so that the clear lands exactly on 8-bit values: 10 + 40 = 50, 20 + 30 =
        // 50, 30 + 20 = 50.
        color.clear = {10 / 255.0, 20 / 255.0, 30 / 255.0, 1.0};
        RenderPassDescriptor desc{"fetch", {color}};
        desc.fetch = true;
        auto pass = encoder.begin_render_pass(desc);
        // Bound once, and it has to survive the switch to the plain pipeline and back, since
        // nothing binds it again before the last draw.
        pass.set_bind_group(0, under);
        pass.set_pipeline(p.add);
        pass.set_vertex_buffer(0, add);
        pass.draw(6);  // (50, 50, 50)
        pass.draw(6);  // (90, 80, 70)
        // The plain draw replaces the colour. The last add must start from it: 100 + 40 = 140. Had
        // it missed this draw, it would give 90 + 40 = 130.
        pass.set_pipeline(p.plain);
        pass.set_vertex_buffer(0, red);
        pass.draw(6);  // (100, 0, 0)
        pass.set_pipeline(p.add);
        pass.set_vertex_buffer(0, add);
        pass.draw(6);  // (140, 30, 20); stale: (50, 50, 50)
        pass.end();
        if (stale) {
            // The first pass left (50, 50, 50), and loading that must be what both draws read. A
            // second draw that saw the first would give (130, 110, 90), and starting from the
            // clear colour would give (50, 50, 50) again.
            color.load = LoadOp::Load;
            RenderPassDescriptor again{"fetch", {color}};
            again.fetch = true;
            auto second = encoder.begin_render_pass(again);
            second.set_bind_group(0, under);
            second.set_pipeline(p.add);
            second.set_vertex_buffer(0, add);
            second.draw(6);  // (90, 80, 70)
            second.draw(6);  // (90, 80, 70)
            second.end();
        }
        // Multisampled texels can't be copied to a buffer, so those rounds read the resolved
        // texture.
        encoder.copy_texture_to_buffer({samples > 1 ? resolved : drawn, 0, {}}, {readback, {0, kFetchRow, kFetchSide}},
                                       {kFetchSide, kFetchSide, 1});
        bool mapped = false;
        // The mapping is recorded with the commands and starts at the submission, so no separate
        // map call follows.
        encoder.map_buffer_on_submit(readback, MapMode::Read, [&](MapResult r) { mapped = r == MapResult::Success; });
        // Errors made while recording are held until finish, so a scope around finish and submit
        // catches them too, and its message can be printed.
        gpu.device.push_error_scope(ErrorFilter::Validation);
        gpu.queue.submit({encoder.finish()});
        auto error = gpu.device.pop_error_scope();
        // There must be a scope and it must be empty; the message is read only when there is one.
        ASSERT_TRUE(error && !*error) << (error && *error ? (*error)->message : "");
        settle(gpu);
        ASSERT_TRUE(mapped);
        auto bytes = buffer_mapped_range(readback, 0, kFetchRow * kFetchSide);
        const std::uint8_t want[4] = {static_cast<std::uint8_t>(stale ? 90 : 140),
                                      static_cast<std::uint8_t>(stale ? 80 : 30),
                                      static_cast<std::uint8_t>(stale ? 70 : 20), 255};
        std::uint32_t wrong = 0;
        for (std::uint32_t y = 0; y < kFetchSide; ++y)
            for (std::uint32_t x = 0; x < kFetchSide; ++x)
                wrong += std::memcmp(bytes.data() + y * kFetchRow + x * 4, want, 4) != 0;
        EXPECT_EQ(wrong, 0u) << "first pixel " << int(bytes[0]) << "," << int(bytes[1]) << "," << int(bytes[2]);
        buffer_unmap(readback);
    }
    gpu.device.stale_fetch_for_test(false);
    EXPECT_EQ(gpu.instance.validation_messages(), 0u);
}

// The cases record no draw at all: setting up the pass, the group or the pipeline must be enough
// for the refusal.
TEST(FetchPasses, WhatIsRefused) {
    Gpu gpu = open_fetch_gpu();
    ASSERT_TRUE(gpu.device);
    FetchPipelines p = make_fetch_pipelines(gpu.device, 1);
    auto input = gpu.device.create_texture({"input",
                                            {kFetchSide, kFetchSide, 1},
                                            1,
                                            1,
                                            TextureFormat::Rgba8Unorm,
                                            TextureRenderAttachment | TextureInputAttachment});
    // Same size and format as the other texture, but without the input usage.
    auto plain = gpu.device.create_texture({"plain",
                                            {kFetchSide, kFetchSide, 1},
                                            1,
                                            1,
                                            TextureFormat::Rgba8Unorm,
                                            TextureRenderAttachment | TextureBinding});
    BindGroupEntry entry;
    entry.binding = 0;
    entry.texture = input;
    auto under = gpu.device.create_bind_group(p.input, {&entry, 1});
    // The flags choose how the pass, pipeline and group are combined, so that a mismatch between
    // them is data in the table and not separate code.
    struct Case {
        const char* what;
        Texture attachment;
        bool fetch_pass;
        bool fetch_pipeline;
        bool bind_input;
    };
    const Case cases[] = {
        {"a fetch pipeline in a plain pass", input, false, true, false},
        {"a fetch pass on an attachment not made for input", plain, true, false, false},
        {"an input attachment bound in a plain pass", input, false, false, true},
        {"another texture's input bound in a fetch pass", plain, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto encoder = gpu.device.create_command_encoder();
        ColorAttachment color;
        color.view = c.attachment;
        RenderPassDescriptor desc{"refused", {color}};
        desc.fetch = c.fetch_pass;
        auto pass = encoder.begin_render_pass(desc);
        if (c.bind_input) pass.set_bind_group(0, under);
        pass.set_pipeline(c.fetch_pipeline ? p.add : p.plain);
        pass.end();
        // The scope opens only after recording has ended. This pins down when the error is raised:
        // by finish, not by the calls that caused it.
        gpu.device.push_error_scope(ErrorFilter::Validation);
        auto buffer = encoder.finish();
        auto error = gpu.device.pop_error_scope();
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->has_value());
    }
    // A device without the feature makes no input attachment and no fetch pipeline.
    Gpu bare = testing::open_gpu();
    ASSERT_TRUE(bare.device);
    // The descriptor is the one that worked for the input texture above, so the feature is what
    // makes the difference.
    bare.device.push_error_scope(ErrorFilter::Validation);
    bare.device.create_texture({"input",
                                {kFetchSide, kFetchSide, 1},
                                1,
                                1,
                                TextureFormat::Rgba8Unorm,
                                TextureRenderAttachment | TextureInputAttachment});
    auto error = bare.device.pop_error_scope();
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->has_value());
    EXPECT_EQ(gpu.instance.validation_messages(), 0u);
}

}  // namespace
}  // namespace pennon_webgpu::fetch_test
