// The blank-frame self-check over real frames on lavapipe described as an
// integrated GPU: GPU frames that show only the clear colour are probed as
// blank, the next frame goes to the CPU, and a CPU frame that shows a picture
// each time steps the caution down, kept in "gpu-step".
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/clock.hpp"
#include "render/software/hybrid/notes/gpu_note.hpp"
#include "render/software/hybrid/tests/gpu_side/lavapipe_hybrid.hpp"
#include "render/software/hybrid/tests/notes/note_test_folder.hpp"
#include "testlib/logs/log_lines.hpp"

namespace blank_check_join_test {

namespace {

using namespace pennon_render_software::hybrid::testing;

struct RoutedToGpu {
    RoutedToGpu() { ::setenv("PENNON_ROUTE", "gpu", 1); }
    ~RoutedToGpu() { ::unsetenv("PENNON_ROUTE"); }
};

TEST(HybridBlankCheck, CpuFramesShowingAPictureWhereTheGpusAreBlankStepTheCautionDown) {
    RoutedToGpu pin;
    NoteFolder folder;
    pennon::testing::LogLines lines("pennon_render_software::hybrid", pennon::testing::LogLines::AllLevels);
    pennon_platform::ManualClock clock;
    auto d = open_integrated();
    ASSERT_TRUE(d);
    auto b = hy::HybridRenderBackend::with_raster_thread_bench(64, 48, folder.path());
    b->set_picture_hook([](auto, auto, auto, auto) {});
    b->attach_device(d);
    ASSERT_TRUE(b->device_notes().has_value());
    // The check runs on one GPU family only: started here as it would be there.
    auto& check = b->memory().self_check();
    check.emplace();
    check->note_path = b->device_notes()->step_note_path;
    check->step_key = b->device_notes()->step_key;
    check->caution_step = 1;
    check->moves_seen = b->router().moves();

    auto red = *b->register_bitmap(solid(64, 48, {255, 0, 0, 255}));
    int cpu_frames = 0;
    for (int i = 0; i < 400 && check && check->caution_step == 1; ++i) {
        clock.advance(std::chrono::milliseconds(100));
        // The GPU's frames show the clear colour alone; the frame the check
        // sends to the CPU has a picture.
        const bool asked = check->ask == 1;
        b->submit_frame(swf::Color{255, 255, 255, 255}, asked ? bitmap_frame(red) : CommandList{}, {});
        b->finish_frame_in_flight();
        // The GPU's work done, as it is between frames shown 16 ms apart.
        d->device.poll(true);
        if (asked) {
            EXPECT_FALSE(b->inspect().drew_on_gpu);
            ++cpu_frames;
        }
    }
    ASSERT_TRUE(check.has_value());
    EXPECT_EQ(check->caution_step, 2);
    EXPECT_EQ(cpu_frames, 3);
    const auto note = hy::GpuNote::read(b->device_notes()->step_note_path);
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(note->step, 2u);
    EXPECT_EQ(note->gpu, b->device_notes()->step_key);
    EXPECT_EQ(b->changes().last, hy::RendererChange{hy::RendererChange::SelfCheck{2}});
    EXPECT_EQ(b->gpu_side(), nullptr);  // let go of, remade under the new caution
    std::size_t mismatches = 0;
    for (const auto& l : lines.lines())
        mismatches += l.find("the CPU's frame shows a picture, the GPU's didn't") != std::string::npos;
    EXPECT_EQ(mismatches, 3u);
}

}  // namespace

}  // namespace blank_check_join_test
