#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/clock.hpp"
#include "render/software/hybrid/cpu_timing/cpu_frame_timing.hpp"
#include "testlib/logs/log_lines.hpp"

namespace cpu_frame_timing_test {

namespace {

namespace hy = pennon_render_software::hybrid;
using namespace std::chrono_literals;
using pennon_render_software::Estimate;

struct Timed {
    pennon_platform::ManualClock clock;
    hy::Router router{clock.now(), {}};
    hy::CpuFrameTiming timing;
    std::vector<std::pair<bool, float>> governed;  // (refused, ms)
    hy::CpuTimingCalls calls{[](bool) { return true; }, [this](pennon_platform::Instant, bool refused,
                                                               float ms) { governed.emplace_back(refused, ms); }};

    Timed() { router.set_budget(1000.0f / 60.0f); }

    // One CPU frame as frame submission hands it over, then its timing.
    std::optional<float> frame(float raster_ms, Estimate e, bool in_between = false, bool in_load = false,
                               bool threaded = false) {
        hy::CpuFrameNote note;
        note.estimate = e;
        note.in_between = in_between;
        note.in_load = in_load;
        router.note_cpu_frame(note, clock.now());
        const auto t = timing.note(router, raster_ms, threaded, calls);
        clock.advance(50ms);
        return t;
    }
};

Estimate work_of(std::uint64_t damage, std::uint64_t boxes = 0) { return Estimate{damage, boxes, 0, 0, 0}; }

TEST(CpuFrameTiming, TheFramesTimeFromItsParts) {
    struct Case {
        float raster, main, extra;
        bool thread;
        float t;
    } cases[] = {
        {9, 0, 1.5f, false, 10.5f},  // no main-thread time, no raster thread: r + x
        {9, 12, 1, true, 13},        // rasterizing overlaps the main thread
        {9, 12, 1, false, 22},
        {20, 12, 0, true, 20},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(hy::cpu_frame_ms(c.raster, c.main, c.extra, c.thread), c.t);

    Timed timed;
    timed.timing.add_main_ms(12);
    timed.timing.add_show_ms(2);
    timed.timing.add_extra_ms(1);
    hy::CpuFrameNote note;
    note.estimate = work_of(100);
    timed.router.note_cpu_frame(note, timed.clock.now());
    EXPECT_EQ(timed.timing.note(timed.router, 9.0f, true, timed.calls), 15.0f);  // max(9, 12 + 2) + 1
    // The parts are taken: the next frame starts from nothing.
    EXPECT_EQ(timed.frame(9.0f, work_of(100)), 9.0f);
    // No CPU frame finished: nothing is timed.
    EXPECT_EQ(timed.timing.note(timed.router, std::nullopt, true, timed.calls), std::nullopt);
}

TEST(CpuFrameTiming, WeighedFramesFillTheRecordsAndInBetweenOnesSkipTheGovernor) {
    Timed timed;
    const auto& cpu = timed.router.cpu();
    timed.frame(10, work_of(1000, 2000));
    timed.frame(12, work_of(1100, 2200), /*in_between=*/true);
    timed.frame(14, work_of(900, 1800));
    EXPECT_EQ(timed.governed.size(), 2u);  // not for the in-between frame
    EXPECT_EQ((std::vector<float>(cpu.times.begin(), cpu.times.end())), (std::vector<float>{10, 12, 14}));
    EXPECT_EQ(cpu.samples.size(), 3u);
    EXPECT_EQ(cpu.caches.size(), 3u);
    ASSERT_TRUE(cpu.warm);
    EXPECT_FLOAT_EQ(cpu.warm->ms, 12);
    EXPECT_DOUBLE_EQ(cpu.warm->work, 3000.0);  // the mean of damage + boxes
    EXPECT_TRUE(cpu.warm->overdraw_known);
    EXPECT_DOUBLE_EQ(cpu.warm->overdraw, 2.0);
    EXPECT_EQ(cpu.warm_history.size(), 1u);
    EXPECT_EQ(timed.router.window_frames(), 3u);

    // Four alike frames keep one history entry; far heavier steady work adds one.
    timed.frame(11, work_of(1000, 2000));
    EXPECT_EQ(cpu.warm_history.size(), 1u);
    for (int i = 0; i < 4; ++i) timed.frame(40, work_of(10000, 20000));
    EXPECT_EQ(cpu.warm_history.size(), 2u);
    EXPECT_EQ(cpu.times.size(), 4u);

    // Frames past the budget count as missed in the router's window and give the governor their time.
    EXPECT_FLOAT_EQ(timed.governed.back().second, 40);
    EXPECT_FALSE(timed.governed.back().first);
}

TEST(CpuFrameTiming, ALoadStretchSamplesOnlyTheFirstFive) {
    Timed timed;
    for (int i = 0; i < 8; ++i) timed.frame(10, work_of(1000 + i), false, /*in_load=*/true);
    EXPECT_EQ(timed.router.cpu().samples.size(), 5u);
    timed.frame(10, work_of(1000));
    EXPECT_EQ(timed.router.cpu().samples.size(), 6u);
}

// Frames came back from the GPU at `gpu_ms`: the router's move leaves these records.
void came_back(hy::Router& router, float gpu_ms) {
    auto& cpu = router.cpu();
    cpu.skip_back = 3;
    cpu.aside_back = 3;
    cpu.back_figure = gpu_ms;
    cpu.times.clear();
    cpu.works.clear();
    cpu.back_frames.clear();
    cpu.lately.clear();
}

TEST(CpuFrameTiming, FirstFramesBackAreLeftOutThenPutAsideAndTheSixthIsChecked) {
    pennon::testing::LogLines lines("pennon_render_software::hybrid");
    struct Case {
        const char* what;
        float warm_ms;  // the CPU's frames before the try; 0: none
        float back_ms;
        bool undone;
        const char* line;  // a log line that begins so, or none
    } cases[] = {
        {"the CPU fits", 0, 12, false, nullptr},
        {"no figure of its own", 0, 30, false,
         "The CPU's first frames back took 30 ms, more than the GPU's 20, with "
         "no figure of its own for such frames: its next 3 are weighed instead "
         "(KX-198)"},
        {"as slow before the try", 30, 30, true,
         "The CPU took 30 ms a frame since frames came back, more than the GPU's 20 that sent them (KX-129)"},
        {"quicker before the try", 10, 30, false,
         "The CPU's first frames back took 30 ms, its own frames before the try 10 ms 0 s ago for like work, the GPU "
         "20: not undone (KX-198)"},
    };
    for (const auto& c : cases) {
        Timed timed;
        const auto& cpu = timed.router.cpu();
        if (c.warm_ms > 0) {
            for (int i = 0; i < 3; ++i) timed.frame(c.warm_ms, work_of(1000, 1000));
        }
        came_back(timed.router, 20);
        const std::size_t samples = cpu.samples.size();
        for (int i = 0; i < 3; ++i) timed.frame(c.back_ms, work_of(1000, 1000));
        EXPECT_TRUE(cpu.times.empty()) << c.what;
        EXPECT_TRUE(cpu.caches.size() == (c.warm_ms > 0 ? 3u : 0u)) << c.what;
        // Like the warm figure, left-out frames teach the model nothing.
        EXPECT_EQ(cpu.samples.size(), samples + (c.warm_ms > 0 ? 0 : 3)) << c.what;
        timed.frame(c.back_ms, work_of(1000, 1000));
        timed.frame(c.back_ms, work_of(1000, 1000));
        EXPECT_EQ(cpu.times.size(), 2u) << c.what;
        EXPECT_TRUE(cpu.back_figure) << c.what;
        timed.frame(c.back_ms, work_of(1000, 1000));
        EXPECT_FALSE(cpu.back_figure) << c.what;  // taken by the sixth
        EXPECT_EQ(cpu.back_frames.size(), 3u) << c.what;
        EXPECT_TRUE(cpu.lately.empty()) << c.what;
        EXPECT_EQ(timed.router.return_requested(), c.undone) << c.what;
        if (c.line) {
            EXPECT_EQ(lines.starting(c.line).size(), 1u) << c.what;
        }
    }
}

TEST(CpuFrameTiming, ADeferredCheckWeighsTheNextFramesAgainstTheGpu) {
    Timed timed;
    came_back(timed.router, 20);
    for (int i = 0; i < 6; ++i) timed.frame(30, work_of(1000, 1000));
    ASSERT_EQ(timed.router.cpu().back_check, 20.0f);
    // The next weighed frames are the CPU's own figure: 30 ms, over the budget and the GPU's 20.
    for (int i = 0; i < 3; ++i) timed.frame(30, work_of(1000, 1000));
    EXPECT_FALSE(timed.router.cpu().back_check);
    EXPECT_TRUE(timed.router.return_requested());
}

}  // namespace

}  // namespace cpu_frame_timing_test
