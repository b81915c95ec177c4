// The per-device notes joined to the hybrid's GPU side on lavapipe described as
// an integrated GPU: a hang one backend of the process noted keeps a second
// one on the CPU from its attach, a held trial keeps frames off the GPU, and a
// trial tried again is passed by the side's first GPU frames.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/clock.hpp"
#include "platform/memory.hpp"
#include "render/software/hybrid/notes/gpu_note.hpp"
#include "render/software/hybrid/notes/hang_record.hpp"
#include "render/software/hybrid/notes/trial_note.hpp"
#include "render/software/hybrid/tests/gpu_side/lavapipe_hybrid.hpp"
#include "render/software/hybrid/tests/notes/note_test_folder.hpp"
#include "testlib/logs/log_lines.hpp"

namespace side_notes_test {

namespace {

using namespace pennon_render_software::hybrid::testing;
namespace trial = pennon_render_software::hybrid::gpu_trial;

// Frames pinned to the GPU while the GPU may draw, so that only the notes
// decide where they go.
struct PinnedToGpu {
    PinnedToGpu() { ::setenv("PENNON_ROUTE", "gpu", 1); }
    ~PinnedToGpu() { ::unsetenv("PENNON_ROUTE"); }
};

constexpr std::string_view kApp = "pennon test build";
constexpr std::string_view kSystem = "test system 1";

// A backend with the notes of `folder`, the host's texts when asked for.
std::unique_ptr<hy::HybridRenderBackend> backend_with_notes(const NoteFolder& folder,
                                                            std::shared_ptr<gpu::Descriptors> d, bool host) {
    auto b = hy::HybridRenderBackend::with_raster_thread_bench(32, 32, folder.path());
    if (host) {
        hy::HostIdentity id;
        id.app_build = kApp;
        id.system = kSystem;
        id.crash_recorded = [](std::uint64_t, std::uint32_t) { return true; };
        b->set_host_identity(std::move(id));
    }
    b->set_picture_hook([](auto, auto, auto, auto) {});
    b->attach_device(std::move(d));
    return b;
}

void draw(hy::HybridRenderBackend& b, const pennon_render::BitmapHandle& bitmap) {
    b.submit_frame(swf::Color{255, 255, 255, 255}, bitmap_frame(bitmap), {});
    b.finish_frame_in_flight();
    b.show_drawn();
}

std::size_t containing(pennon::testing::LogLines& lines, std::string_view text) {
    std::size_t n = 0;
    for (const auto& l : lines.lines()) n += l.find(text) != std::string::npos;
    return n;
}

std::string trial_key_of(const gpu::Descriptors& d) {
    return trial::trial_key(kApp, d.info.name, d.info.driver_info, kSystem);
}

TEST(HybridSideNotes, AHangNotedByOneBackendKeepsTheNextOfTheProcessOnTheCpu) {
    PinnedToGpu pin;
    NoteFolder folder;
    pennon::testing::LogLines lines("pennon_render_software::hybrid", pennon::testing::LogLines::AllLevels);
    auto d = open_integrated();
    ASSERT_TRUE(d);

    auto first = backend_with_notes(folder, d, false);
    ASSERT_TRUE(first->device_notes().has_value());
    EXPECT_FALSE(first->device_notes()->hung_here);
    auto bitmap = *first->register_bitmap(solid(8, 8, {0, 0, 255, 255}));
    draw(*first, bitmap);
    ASSERT_TRUE(first->inspect().drew_on_gpu);

    // Vulkan's own loss text: a hang or reset.
    d->device.lose_for_test("Device is lost");
    draw(*first, bitmap);
    EXPECT_FALSE(first->inspect().drew_on_gpu);
    EXPECT_EQ(first->inspect().raster_off,
              std::optional<std::string>("the GPU hung or was reset while drawing frames"));
    const auto note = hy::GpuNote::read(folder.note("gpu-hung"));
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(note->hang_count, 1u);
    EXPECT_EQ(note->gpu, hy::GpuNote::key(d->info, *pennon_platform::physical_memory()));

    // A second backend of the process on a fresh device set of the same GPU.
    auto d2 = open_integrated();
    ASSERT_TRUE(d2);
    auto second = backend_with_notes(folder, d2, false);
    ASSERT_TRUE(second->device_notes().has_value());
    EXPECT_TRUE(second->device_notes()->hung_here);
    EXPECT_EQ(second->inspect().raster_off,
              std::optional<std::string>("the GPU hung or was reset while drawing frames"));
    EXPECT_FALSE(second->gpu_state().warm_up.has_value());
    EXPECT_FALSE(second->gpu_state().warm_up_running.has_value());
    auto bitmap2 = *second->register_bitmap(solid(8, 8, {0, 0, 255, 255}));
    draw(*second, bitmap2);
    EXPECT_FALSE(second->inspect().drew_on_gpu);
    EXPECT_EQ(second->gpu_side(), nullptr);
    EXPECT_EQ(containing(lines, "hung or was reset earlier in this session"), 1u);

    hy::set_hung_this_run(folder.note("gpu-hung"), d->info, false);
}

TEST(HybridSideNotes, AHeldTrialKeepsFramesOnTheCpuWithoutWarmUps) {
    PinnedToGpu pin;
    NoteFolder folder;
    auto d = open_integrated();
    ASSERT_TRUE(d);
    trial::Note held;
    held.key = trial_key_of(*d);
    held.strikes = 1;
    held.held = 1;
    NoteFolder::put(folder.note("gpu-trial"), held.text());

    auto b = backend_with_notes(folder, d, true);
    ASSERT_TRUE(b->device_notes().has_value());
    EXPECT_EQ(b->device_notes()->trial, trial::Decision::Held);
    EXPECT_TRUE(b->device_notes()->trial_holds);
    EXPECT_TRUE(b->inspect().raster_off.has_value());
    EXPECT_FALSE(b->gpu_state().warm_up.has_value());
    EXPECT_FALSE(b->gpu_state().warm_up_running.has_value());
    auto bitmap = *b->register_bitmap(solid(8, 8, {0, 255, 0, 255}));
    draw(*b, bitmap);
    EXPECT_FALSE(b->inspect().drew_on_gpu);
    EXPECT_EQ(b->gpu_side(), nullptr);
}

TEST(HybridSideNotes, ATrialTriedAgainIsPassedByTheSidesFirstGpuFrames) {
    PinnedToGpu pin;
    NoteFolder folder;
    pennon::testing::LogLines lines("pennon_render_software::gpu_trial", pennon::testing::LogLines::AllLevels);
    auto d = open_integrated();
    ASSERT_TRUE(d);
    const auto path = folder.note("gpu-trial");
    trial::Note tried;
    tried.key = trial_key_of(*d);
    tried.strikes = 1;
    NoteFolder::put(path, tried.text());

    pennon_platform::ManualClock clock;
    auto b = backend_with_notes(folder, d, true);
    ASSERT_TRUE(b->device_notes().has_value());
    EXPECT_EQ(b->device_notes()->trial, trial::Decision::TriedAgain);
    EXPECT_FALSE(b->inspect().raster_off.has_value());
    auto bitmap = *b->register_bitmap(solid(8, 8, {255, 0, 0, 255}));

    // The first GPU frame opens the window in the note.
    draw(*b, bitmap);
    ASSERT_TRUE(b->inspect().drew_on_gpu);
    ASSERT_NE(b->gpu_side(), nullptr);
    ASSERT_TRUE(b->gpu_side()->trial);
    EXPECT_NE(NoteFolder::get(path).find("\nopen="), std::string::npos);

    // 120 frames over more than 5 s pass it: the strike is cleared, the note goes.
    for (int i = 1; i < 120; ++i) {
        clock.advance(std::chrono::milliseconds(50));
        draw(*b, bitmap);
        ASSERT_TRUE(b->inspect().drew_on_gpu) << "frame " << i;
        // The 120th frame, 5.95 s after the first, is the one that passes.
        if (i < 119) {
            ASSERT_TRUE(b->gpu_side()->trial) << "frame " << i;
        }
    }
    EXPECT_FALSE(b->gpu_side()->trial);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(containing(lines, "drew its first frames (strikes 1 cleared)"), 1u);
}

}  // namespace

namespace {

TEST(HybridSideNotes, ATrialLeftUnusedCloses30SecondsOnAndOpensAtTheNextGpuFrame) {
    NoteFolder folder;
    auto d = open_integrated();
    ASSERT_TRUE(d);
    pennon_platform::ManualClock clock;
    auto b = backend_with_notes(folder, d, true);
    ASSERT_TRUE(b->device_notes().has_value());
    ASSERT_EQ(b->device_notes()->trial, trial::Decision::None);
    auto bitmap = *b->register_bitmap(solid(8, 8, {255, 0, 0, 255}));
    const auto path = folder.note("gpu-trial");

    b->set_side_for_test(hy::Side::Gpu);
    draw(*b, bitmap);
    ASSERT_TRUE(b->inspect().drew_on_gpu);
    ASSERT_TRUE(b->gpu_side()->trial);
    EXPECT_NE(NoteFolder::get(path).find("\nopen="), std::string::npos);

    // Frames on the CPU, the side kept: the window stays open for 30 s.
    b->set_side_for_test(hy::Side::Cpu);
    clock.advance(std::chrono::seconds(29));
    draw(*b, bitmap);
    ASSERT_FALSE(b->inspect().drew_on_gpu);
    ASSERT_NE(b->gpu_side(), nullptr);
    EXPECT_TRUE(b->gpu_side()->trial);
    clock.advance(std::chrono::seconds(1));
    draw(*b, bitmap);
    ASSERT_NE(b->gpu_side(), nullptr);
    EXPECT_FALSE(b->gpu_side()->trial);
    EXPECT_TRUE(b->gpu_side()->trial_pending);
    EXPECT_FALSE(std::filesystem::exists(path));  // no strikes, no window: no note

    b->set_side_for_test(hy::Side::Gpu);
    draw(*b, bitmap);
    ASSERT_TRUE(b->inspect().drew_on_gpu);
    EXPECT_TRUE(b->gpu_side()->trial);
    EXPECT_NE(NoteFolder::get(path).find("\nopen="), std::string::npos);
}

}  // namespace

}  // namespace side_notes_test
