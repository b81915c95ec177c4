// The GPU profiler on lavapipe: scopes nest as opened and get their times from
// the queries; a frame whose commands the queue refused holds no later frame.
#include "render/gpu/device/gpu_profiler.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"

namespace pennon_render_gpu::gpu_profiler_test {
namespace {

namespace wgpu = pennon_webgpu;

// Runs one refused frame and then two good ones through a single profiler. The refused frame must
// neither yield results nor stay pending, since either would hold up or shift the results of the
// frames after it.
TEST(GpuProfilerFrames, ScopesNestAndARefusedFrameHoldsNoLaterOne) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    GpuProfiler profiler(d->device, true);
    ASSERT_TRUE(profiler.timed());
    // Made as a render attachment without any copy usage, which is what lets the refused frame
    // spoil its own command buffer.
    auto target = d->device.create_texture(
        {"target", {64, 64, 1}, 1, 1, wgpu::TextureFormat::Rgba8Unorm, wgpu::TextureRenderAttachment});

    auto frame = [&](bool refused) {
        profiler.begin_frame();
        auto encoder = d->device.create_command_encoder();
        // The order matters: the pass scope opens and closes inside the outer one, which makes it
        // a child in the results, and resolve is recorded after both have ended but before the
        // encoder is finished.
        const auto outer = profiler.begin_scope(encoder, "outer");
        wgpu::ColorAttachment color;
        color.view = target;
        wgpu::RenderPassDescriptor rp{"pass", {color}};
        rp.timestamp_writes = profiler.pass_scope("pass");
        encoder.begin_render_pass(rp).end();
        profiler.end_pass_scope();
        profiler.end_scope(encoder, outer);
        profiler.resolve(encoder);
        // A copy out of a texture not made for it makes the whole buffer invalid.
        if (refused) encoder.copy_texture_to_texture({target, 0, {}}, {target, 0, {}}, {1, 1, 1});
        // The error scope catches the validation error of the refused submit, so it does not go on
        // to the uncaptured error handler.
        d->device.push_error_scope(wgpu::ErrorFilter::Validation);
        d->queue.submit({encoder.finish()});
        (void)d->device.pop_error_scope();
        profiler.end_frame();
        // Waiting here means the frame's queries are done when process_finished is called.
        waits::wait_on_gpu(*d, std::nullopt);
    };

    frame(true);
    EXPECT_TRUE(profiler.process_finished(d->queue.timestamp_period()).empty());
    EXPECT_EQ(profiler.pending(), 0u);
    frame(false);
    frame(false);
    // One call returns both good frames, one list of top-level scopes for each.
    const auto results = profiler.process_finished(d->queue.timestamp_period());
    ASSERT_EQ(results.size(), 2u);
    for (const auto& roots : results) {
        ASSERT_EQ(roots.size(), 1u);
        EXPECT_EQ(roots[0].label, "outer");
        ASSERT_TRUE(roots[0].time);
        ASSERT_EQ(roots[0].nested.size(), 1u);
        const auto& pass = roots[0].nested[0];
        EXPECT_EQ(pass.label, "pass");
        ASSERT_TRUE(pass.time);
        // Times are start and end pairs. The pass must lie within the outer scope, and equal
        // stamps are allowed because an empty pass can be shorter than one tick.
        EXPECT_LE(roots[0].time->first, pass.time->first);
        EXPECT_LE(pass.time->second, roots[0].time->second);
    }
    EXPECT_EQ(profiler.pending(), 0u);
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

// With timing off the same calls remain valid: both scope calls return nothing, resolve and
// end_frame leave no frame pending, and callers need no branch of their own.
TEST(GpuProfilerFrames, UntimedItDoesNothing) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    GpuProfiler profiler(d->device, false);
    profiler.begin_frame();
    auto encoder = d->device.create_command_encoder();
    EXPECT_FALSE(profiler.begin_scope(encoder, "frame"));
    EXPECT_FALSE(profiler.pass_scope("pass"));
    profiler.resolve(encoder);
    profiler.end_frame();
    EXPECT_EQ(profiler.pending(), 0u);
    EXPECT_TRUE(profiler.process_finished(1.0f).empty());
}

}  // namespace
}  // namespace pennon_render_gpu::gpu_profiler_test
