// Compute passes: storage textures and buffers, dispatches that read what the
// ones before them wrote, and the calls the layer refuses.
#include "render/webgpu/tests/gpu_fixture.hpp"

#include "add_into_comp.spv.h"

#include <cstring>

namespace pennon_webgpu::compute_test {
namespace {

using testing::open_gpu;
using testing::settle;

// The 2 by 2 dispatches have to cover this many texels each way, because the readback checks the
// whole square. A change here goes together with the dispatch counts.
constexpr std::uint32_t kSide = 16;

struct Adding {
    BindGroupLayout layout;
    ComputePipeline pipeline;
    Buffer add;
};

// The three layout entries are the contract for adding_group: texture read at 0, texture written
// at 1, addend at 2. The last entry asks for at least 16 bytes, which is the size of the four
// floats.
Adding make_adding(const testing::Gpu& gpu) {
    Adding a;
    BindGroupLayoutEntry entries[3];
    entries[0] = {0, StageCompute, BindingType::SampledTexture};
    entries[1] = {1, StageCompute, BindingType::StorageTexture};
    entries[2] = {2, StageCompute, BindingType::StorageBuffer, false, 16};
    a.layout = gpu.device.create_bind_group_layout(entries);
    auto layout = gpu.device.create_pipeline_layout(std::span(&a.layout, 1));
    a.pipeline =
        gpu.device.create_compute_pipeline({"add", layout, gpu.device.create_shader_module(add_into_comp), {}});
    // 0.2 and 0.4 are exactly 51 and 102 in 255ths, so repeated additions through an 8-bit texture
    // gather no rounding error. Blue adds nothing and has to stay 0.
    const float add[4] = {0.2f, 0.4f, 0.0f, 0.2f};
    a.add = gpu.device.create_buffer({"add", 16, BufferStorage | BufferCopyDst});
    // A queue write takes effect before any later submission, so the dispatches see the addend
    // without a wait here.
    gpu.queue.write_buffer(a.add, 0, std::span(reinterpret_cast<const std::uint8_t*>(add), 16));
    return a;
}

// The default usage covers all three roles in the chain: sampled by one dispatch, written by
// another, copied out at the end. The refusal test passes a narrower usage to get a texture that
// can't be bound for storage.
Texture storage_texture(const testing::Gpu& gpu,
                        std::uint32_t usage = TextureBinding | TextureStorage | TextureCopySrc) {
    return gpu.device.create_texture({"storage", {kSide, kSide, 1}, 1, 1, TextureFormat::Rgba8Unorm, usage});
}

BindGroup adding_group(const testing::Gpu& gpu, const Adding& a, const Texture& from, const Texture& into) {
    BindGroupEntry entries[3];
    entries[0].binding = 0;
    entries[0].texture = from;
    entries[1].binding = 1;
    entries[1].texture = into;
    entries[2].binding = 2;
    entries[2].buffer = a.add;
    return gpu.device.create_bind_group(a.layout, entries);
}

TEST(Compute, DispatchesSeeWhatTheOnesBeforeThemWrote) {
    auto gpu = open_gpu();
    ASSERT_TRUE(gpu.device);
    EXPECT_TRUE(gpu.adapter.storage_texture_format(TextureFormat::Rgba8Unorm));
    EXPECT_FALSE(gpu.adapter.storage_texture_format(TextureFormat::Depth24PlusStencil8));
    auto adding = make_adding(gpu);
    ASSERT_TRUE(adding.pipeline);
    // Nothing writes zero before it is read: the test relies on WebGPU textures reading as zero
    // until written. The first contents of b don't matter, since b is written before the second
    // round reads it.
    auto zero = storage_texture(gpu), a = storage_texture(gpu), b = storage_texture(gpu);
    // A row holds 16 * 4 = 64 bytes of texels, but a texture to buffer copy needs rows that are a
    // multiple of 256 bytes.
    constexpr std::uint32_t kRow = 256;
    auto readback = gpu.device.create_buffer({"readback", kRow * kSide, BufferMapRead | BufferCopyDst});
    // Twice through one encoder: the second round reads what the first left.
    auto encoder = gpu.device.create_command_encoder();
    for (int round = 0; round < 2; ++round) {
        ComputePass pass = encoder.begin_compute_pass();
        pass.set_pipeline(adding.pipeline);
        // Red goes 0.2 in a, 0.4 in b, then 0.6 in a and 0.8 in b, which is 204. Reading zero
        // again in the second round would end at 0.4, or 102.
        pass.set_bind_group(0, adding_group(gpu, adding, round == 0 ? zero : b, a));
        pass.dispatch_workgroups(2, 2);
        // The texture just written is now sampled in the same pass, with no barrier asked for by
        // the caller. The sum comes out right only if the first dispatch's write is visible here.
        pass.set_bind_group(0, adding_group(gpu, adding, a, b));
        pass.dispatch_workgroups(2, 2);
        pass.dispatch_workgroups(0);  // nothing
        pass.end();
    }
    encoder.copy_texture_to_buffer({b, 0, {}}, {readback, {0, kRow, kSide}}, {kSide, kSide, 1});
    gpu.queue.submit({encoder.finish()});
    bool mapped = false;
    buffer_map_async(readback, MapMode::Read, 0, kRow * kSide, [&](MapResult r) { mapped = r == MapResult::Success; });
    settle(gpu);
    ASSERT_TRUE(mapped);
    auto pixels = buffer_mapped_range(readback, 0, kRow * kSide);
    const std::uint8_t expect[4] = {204, 255, 0, 204};  // four additions, green capped
    // Mismatches are counted, so a broken image gives one failure and not 256. Stepping by kRow
    // skips the padding after each row.
    std::uint32_t wrong = 0;
    for (std::uint32_t y = 0; y < kSide; ++y)
        for (std::uint32_t x = 0; x < kSide; ++x)
            wrong += std::memcmp(pixels.data() + y * kRow + x * 4, expect, 4) != 0;
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(gpu.instance.validation_messages(), 0u);
}

TEST(Compute, RefusedBindingsAndDispatches) {
    auto gpu = open_gpu();
    ASSERT_TRUE(gpu.device);
    auto adding = make_adding(gpu);
    auto a = storage_texture(gpu), b = storage_texture(gpu);
    auto sampled_only = storage_texture(gpu, TextureBinding);
    // The outer optional tells whether there was a scope to pop, the inner one whether that scope
    // caught an error. Each call pushes and pops its own scope, so one case can't leak into the
    // next.
    auto refused = [&](const std::function<void()>& call) {
        gpu.device.push_error_scope(ErrorFilter::Validation);
        call();
        auto error = gpu.device.pop_error_scope();
        return error && error->has_value();
    };
    // Creating the group is enough to raise the error; no pass is needed.
    EXPECT_TRUE(refused([&] { adding_group(gpu, adding, a, sampled_only); }));
    EXPECT_TRUE(refused([&] {
        BindGroupEntry entries[3];
        entries[0].binding = 0;
        entries[0].texture = a;
        entries[1].binding = 1;
        entries[1].texture = b;
        entries[2].binding = 2;
        // The size is the 16 bytes the layout asks for, so only the missing storage usage sets
        // this buffer apart from the one that is accepted.
        entries[2].buffer = gpu.device.create_buffer({"uniform", 16, BufferUniform});
        gpu.device.create_bind_group(adding.layout, entries);
    }));
    // The accepted combination shows that the refusals above come from the one entry changed in
    // each.
    EXPECT_FALSE(refused([&] { adding_group(gpu, adding, a, b); }));
    // In one dispatch a texture is either read or written.
    EXPECT_TRUE(refused([&] {
        auto encoder = gpu.device.create_command_encoder();
        ComputePass pass = encoder.begin_compute_pass();
        pass.set_pipeline(adding.pipeline);
        // The texture has both usages, so the conflict lies in reading and writing it in the same
        // dispatch, not in how it was made.
        pass.set_bind_group(0, adding_group(gpu, adding, a, a));
        pass.dispatch_workgroups(1);
        pass.end();
        encoder.finish();
    }));
    EXPECT_TRUE(refused([&] {
        auto encoder = gpu.device.create_command_encoder();
        ComputePass pass = encoder.begin_compute_pass();
        pass.set_pipeline(adding.pipeline);
        pass.set_bind_group(0, adding_group(gpu, adding, a, b));
        // One past the limit on x, with bindings that are otherwise accepted.
        pass.dispatch_workgroups(gpu.device.limits().max_compute_workgroups_per_dimension + 1);
        pass.end();
        encoder.finish();
    }));
    EXPECT_TRUE(refused([&] {
        auto encoder = gpu.device.create_command_encoder();
        ComputePass pass = encoder.begin_compute_pass();
        pass.set_pipeline(adding.pipeline);
        pass.dispatch_workgroups(1);                                         // no bind group
        encoder.copy_texture_to_texture({a, 0, {}}, {b, 0, {}}, {1, 1, 1});  // inside the pass
        pass.end();
        encoder.finish();
    }));
    // The layer must refuse these calls itself; a message here would mean that one of them got
    // through to the driver.
    EXPECT_EQ(gpu.instance.validation_messages(), 0u);
}

}  // namespace
}  // namespace pennon_webgpu::compute_test
