/*
 * Checks the CPU-side bookkeeping of GPU timing, without a device. GpuPasses turns each frame's
 * tree of pass results into one series per path, GpuTimes averages drawing and waiting times over
 * 48 frames, and gpu_jobs counts background jobs and waits for them within a limit. Results and
 * clock steps are made up by the tests, so the expected numbers can be worked out by hand. The job
 * count and the ENDING flag belong to the process, so a test has to leave them as it found them.
 */
#include "render/gpu/device/gpu_timing.hpp"
#include "base/tests/capture.hpp"
#include "platform/clock.hpp"
#include "render/gpu/device/gpu_jobs.hpp"

#include <gtest/gtest.h>

namespace pennon_render_gpu::gpu_timing_test {
namespace {

using namespace std::chrono_literals;

// Start and end are in seconds, while the samples come out in milliseconds: 1.0 to 1.004 gives 4
// ms.
PassResult pass(std::string label, double start, double end, std::vector<PassResult> nested = {}) {
    return PassResult{std::pair{start, end}, std::move(label), std::move(nested)};
}

// All series must stay equally long, one sample per frame, so that index i means the same frame in
// each of them.
TEST(GpuPasses, OneSamplePerFrameForEveryPath) {
    GpuPasses passes;
    for (int frame = 1; frame <= 6; ++frame) {
        std::vector<PassResult> results{
            pass("frame", 1.0, 1.004, {pass("shapes", 1.0, 1.001), pass("shapes", 1.002, 1.003)})};
        // The cache path first appears in frame 3, so its series has to be filled with zeros for
        // frames 1 and 2, and gets a zero again in frames 4 and 6 where it is missing.
        if (frame == 3 || frame == 5) results.push_back(pass("cache", 1.010, 1.012));
        // A scope without a range still has its children walked.
        results.push_back(PassResult{std::nullopt, "late", {pass("filter", 2.0, 2.0005)}});
        passes.add(results);
    }
    ASSERT_EQ(passes.frames(), 6u);
    auto find = [&](std::string_view path) -> const PassSeries& {
        for (const auto& s : passes.series())
            if (s.path == path) return s;
        ADD_FAILURE() << path;
        // Static, because the function returns a reference that must stay valid after a failed
        // search.
        static PassSeries none;
        return none;
    };
    for (const auto& s : passes.series()) EXPECT_EQ(s.samples.size(), 6u) << s.path;
    const auto& cache = find("gpu/cache");
    ASSERT_EQ(cache.samples.size(), 6u);
    EXPECT_EQ(cache.samples[0], 0.0f);
    EXPECT_EQ(cache.samples[1], 0.0f);
    EXPECT_NEAR(cache.samples[2], 2.0, 1e-4);
    EXPECT_EQ(cache.samples[3], 0.0f);
    EXPECT_NEAR(cache.samples[4], 2.0, 1e-4);
    EXPECT_EQ(cache.samples[5], 0.0f);
    // The count is of results, not of samples: the cache ran in 2 of 6 frames, while shapes ran
    // twice in each and reaches 12.
    EXPECT_EQ(cache.count, 2u);
    // Two results of one path in a frame add up.
    EXPECT_NEAR(find("gpu/frame/shapes").samples[0], 2.0, 1e-4);
    EXPECT_EQ(find("gpu/frame/shapes").count, 12u);
    EXPECT_NEAR(find("gpu/late/filter").samples[0], 0.5, 1e-4);
    // All: the earliest start to the latest end of the top-level results with a range.
    EXPECT_NEAR(find("gpu/all").samples[0], 4.0, 1e-4);
    // In frame 3 the cache ends at 1.012, so the span is 1.000 to 1.012, or 12 ms, with the gap
    // between frame and cache included. The filter at 2.0 does not stretch it, being nested under
    // a scope without a range.
    EXPECT_NEAR(find("gpu/all").samples[2], 12.0, 1e-4);

    // Taking splits the leading gpu off each path into the group. It empties samples and counts
    // but keeps the paths, which is why the cache still gets a zero from the next frame.
    auto taken = passes.take();
    ASSERT_FALSE(taken.empty());
    for (const auto& t : taken) {
        EXPECT_EQ(t.group, "gpu");
        EXPECT_FALSE(t.path.starts_with("gpu/")) << t.path;
    }
    EXPECT_EQ(passes.frames(), 0u);
    for (const auto& s : passes.series()) {
        EXPECT_TRUE(s.samples.empty());
        EXPECT_EQ(s.count, 0u);
    }
    // Nothing with a range: "all" is 0.
    passes.add({});
    EXPECT_EQ(find("gpu/all").samples, std::vector<float>{0.0f});
    EXPECT_EQ(find("gpu/cache").samples, std::vector<float>{0.0f});

    // Being set is what turns it on, whatever the value, so "0" does not turn it off.
    EXPECT_TRUE(GpuPasses::on_for(""));
    EXPECT_TRUE(GpuPasses::on_for("0"));
    EXPECT_FALSE(GpuPasses::on_for(std::nullopt));
}

// Each frame runs from start to mid as drawing and from mid to the end as waiting on the GPU: 2 ms
// and 0.5 ms, 48 times over, which gives the averages in the log line.
TEST(GpuTimes, AveragesEvery48FramesAndKeepsAtMostTheCap) {
    pennon_platform::ManualClock clock;
    pennon::testing::ScopedCapture log;
    GpuTimes times;
    for (int i = 0; i < 48; ++i) {
        times.start = clock.now();
        clock.advance(2ms);
        const auto mid = clock.now();
        clock.advance(500us);
        times.end_at(mid, clock.now());
    }
    EXPECT_EQ(
        log->count_containing("Per frame drawn, over 48 frames: 2.000 ms drawing, then 0.500 ms on the GPU after it"),
        1u);
    // The 48th frame logs and resets the running sums, but the single waits are kept for a later
    // reader.
    EXPECT_EQ(times.frames, 0u);
    EXPECT_EQ(times.drawing, 0.0);
    EXPECT_EQ(times.waits_ms.size(), 48u);
    EXPECT_NEAR(times.waits_ms[0], 0.5f, 1e-4);
    // Without a start the frame is not timed.
    times.end_at(clock.now(), clock.now());
    // end_at uses up the start, so a second call without a new one adds nothing.
    EXPECT_EQ(times.waits_ms.size(), 48u);
    // Adds a full cap's worth on top of the 48 waits already held, so the list would overrun
    // without the limit.
    for (std::size_t i = 0; i < GpuTimes::kMaxWaits; ++i) {
        times.start = clock.now();
        times.end_at(clock.now(), clock.now());
    }
    EXPECT_EQ(times.waits_ms.size(), GpuTimes::kMaxWaits);
}

// A GpuJob counts as running for as long as the object lives, so the inner blocks decide when a
// job ends.
TEST(GpuJobs, BoundedWaitsSayHowTheyWent) {
    pennon::testing::ScopedCapture log;
    EXPECT_TRUE(gpu_jobs::wait_for_finish());
    EXPECT_EQ(log->count_containing("GPU: background jobs of the old device finished (0 waited for, "), 1u);
    {
        auto job = GpuJob::start();
        // A limit of 0 ms returns at once with the job still running.
        EXPECT_EQ(gpu_jobs::wait(0ms), (std::pair<unsigned, unsigned>{1, 1}));
        EXPECT_FALSE(gpu_jobs::wait_for_finish(1ms));
        EXPECT_EQ(log->count_containing("GPU: 1 background jobs of the old device still run after "), 1u);
    }
    EXPECT_EQ(gpu_jobs::running(), 0u);
    {
        auto job = GpuJob::start();
        // The wait at exit is bounded as well: it gives up on the job still held here, says so
        // once and leaves ENDING set.
        gpu_jobs::wait_at_exit();
        EXPECT_EQ(log->count_containing("GPU: 1 background jobs still run at exit after "), 1u);
        EXPECT_TRUE(gpu_jobs::ENDING.load());
        const auto said = log->lines().size();
        gpu_jobs::wait_at_exit();  // the second call only looks
        EXPECT_EQ(log->lines().size(), said);
    }
    gpu_jobs::ENDING.store(false);  // other tests of this process start jobs
}

}  // namespace
}  // namespace pennon_render_gpu::gpu_timing_test
