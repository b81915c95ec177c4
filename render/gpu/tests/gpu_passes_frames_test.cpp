// Per-pass GPU timing on lavapipe: 12 whole frames of the 1080p Flash-like
// scene, timed by timestamp queries, give every scope a series of 12 samples (every
// draw is timed, so each frame takes seconds on the software driver).
#include "bench/common/scene_swf.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"

#include <algorithm>
#include <cstdio>

namespace pennon_render_gpu::gpu_passes_frames_test {
namespace {

using namespace pennon_render;
using Backend = GpuRenderBackend<PictureTarget>;
namespace scene = bench_scene::swf_shapes;

TEST(GpuPassesFrames, TwelveFramesOfTheSceneGiveEachScopeAndAllASeries) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->device.features() & pennon_webgpu::FeatureTimestampInPasses);
    // Every frame drawn whole, so each has the same passes.
    auto made = Backend::create(d, PictureTarget(1920, 1080, pennon_webgpu::TextureFormat::Rgba8Unorm),
                                testing::fake_env({{"PENNON_GPU_PASSES", ""}, {"PENNON_PARTIAL_REDRAW", "0"}}));
    ASSERT_TRUE(made);
    auto& backend = **made;
    backend.set_quality(StageQuality::Low);
    auto picture = scene::make_scene();
    auto bitmap = backend.register_bitmap(scene::texture());
    ASSERT_TRUE(bitmap);
    const auto shapes = scene::register_all(*picture, backend, *bitmap);
    // The glyph atlas takes the scene's shapes over its first frames, then every frame draws the same.
    for (int n = 0; n < 3; ++n) {
        backend.submit_frame({255, 255, 255, 255},
                             scene::commands(*picture, shapes, [](std::size_t) { return Transform{}; }), {});
        waits::wait_on_gpu(*d, std::nullopt);
    }
    backend.take_gpu_perf_report();

    constexpr std::size_t kFrames = 12;
    for (std::size_t n = 0; n < kFrames; ++n) {
        backend.submit_frame({255, 255, 255, 255},
                             scene::commands(*picture, shapes, [](std::size_t) { return Transform{}; }), {});
        waits::wait_on_gpu(*d, std::nullopt);
    }
    const GpuPerfReport report = backend.take_gpu_perf_report();
    auto find = [&](std::string_view name) -> const GpuPerfReport::Timing* {
        for (const auto& t : report.timings)
            if (t.name == name) return &t;
        return nullptr;
    };
    for (const auto& t : report.timings) {
        double sum = 0;
        for (float ms : t.ms) sum += ms;
        std::printf("%s/%s: %zu samples, %llu times, %.3f ms a frame\n", t.group.c_str(), t.name.c_str(), t.ms.size(),
                    static_cast<unsigned long long>(t.count), sum / kFrames);
    }
    const auto* all = find("all");
    const auto* frame = find("Frame commands");
    ASSERT_TRUE(all && frame);
    const GpuPerfReport::Timing* pass = nullptr;
    const GpuPerfReport::Timing* shape = nullptr;
    for (const auto& t : report.timings) {
        if (t.name.starts_with("Frame commands/Chunked draw calls") && t.name.find('/', 15) == std::string::npos)
            pass = &t;
        if (t.name.ends_with("/render shape")) shape = &t;
    }
    ASSERT_TRUE(pass && shape);
    for (const auto& t : report.timings) {
        EXPECT_EQ(t.group, "gpu");
        EXPECT_EQ(t.ms.size(), kFrames) << t.name;
    }
    EXPECT_EQ(all->count, kFrames);
    EXPECT_EQ(frame->count, kFrames);
    // The same passes every frame: the frame's own and those of the layers its masks are drawn by coverage in.
    EXPECT_EQ(pass->count % kFrames, 0u);
    EXPECT_GE(pass->count, kFrames);
    EXPECT_EQ(shape->count % kFrames, 0u);
    EXPECT_GE(shape->count, kFrames * 100) << "the scene draws hundreds of shapes";
    for (std::size_t i = 0; i < kFrames; ++i) {
        EXPECT_GT(pass->ms[i], 0.0f) << i;
        // A pass lies inside its frame's scope, which is the frame's one top-level result.
        EXPECT_LE(pass->ms[i], frame->ms[i] * 1.0001f + 1e-4f) << i;
        EXPECT_FLOAT_EQ(all->ms[i], frame->ms[i]) << i;
    }
    // The series start again after a report.
    const GpuPerfReport again = backend.take_gpu_perf_report();
    for (const auto& t : again.timings) EXPECT_TRUE(t.ms.empty()) << t.name;
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

}  // namespace
}  // namespace pennon_render_gpu::gpu_passes_frames_test
