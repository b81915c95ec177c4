/*
 * Runs hy::open_device_notes on a temporary note folder and checks the one bundle it returns. The
 * tests plant notes on disk or a process-wide hang record, open the notes, and compare the trial's
 * decision, the reason that keeps frames off the GPU and the verdict on advanced blends. Whatever
 * is planted has to be in place before the call, because the result reflects what the call found.
 */
#include <gtest/gtest.h>

#include "render/software/hybrid/notes/device_notes.hpp"
#include "render/software/hybrid/notes/gpu_note.hpp"
#include "render/software/hybrid/notes/hang_record.hpp"
#include "render/software/hybrid/tests/notes/note_test_folder.hpp"

namespace device_notes_test {

namespace {

namespace hy = pennon_render_software::hybrid;
using hy::testing::NoteFolder;

hy::DeviceNotesInputs inputs_in(const NoteFolder& folder) {
    hy::DeviceNotesInputs in;
    in.cache_folder = folder.path();
    in.info.name = "PowerVR B-Series BXM-8-256";
    in.info.vendor = 0x1010;
    in.info.driver = "PowerVR";
    in.info.driver_info = "OpenGL ES 3.2 build 24.2";
    in.info.backend = pennon_webgpu::Api::Gl;
    in.machine_memory = std::uint64_t{8} << 30;
    in.version = "0.9.4";
    // The query answers true for every window, so an open window left in a trial note counts as a
    // native crash.
    in.host = hy::HostIdentity{"0.9.4", "Linux 6.1", [](std::uint64_t, std::uint32_t) { return true; }};
    return in;
}

TEST(DeviceNotesAtStart, ACrashInTheTrialKeepsFramesAndAdvancedBlendsFromTheGpu) {
    NoteFolder folder;
    const auto in = inputs_in(folder);
    // Must equal the key built from inputs_in, part by part; a note under another key is forgotten
    // instead of counted as a crash.
    const std::string key =
        "app 0.9.4 | gpu PowerVR B-Series BXM-8-256 | driver OpenGL ES 3.2 build 24.2 | os Linux 6.1";
    NoteFolder::put(folder.note("gpu-trial"), "key=" + key + "\nstrikes=0\nheld=0\nopen=5\npid=6\n");
    NoteFolder::put(folder.note("gpu-slower"), "x\n");

    const auto notes = hy::open_device_notes(in);
    EXPECT_FALSE(std::filesystem::exists(folder.note("gpu-slower")));
    EXPECT_EQ(notes.trial, hy::gpu_trial::Decision::Held);
    EXPECT_TRUE(notes.trial_holds);
    // The held trial supplies the reason for keeping frames off the GPU, and the blends follow it
    // with KeptFromGpu.
    EXPECT_EQ(notes.raster_off, hy::gpu_trial::held_reason(hy::gpu_trial::Decision::Held));
    EXPECT_EQ(notes.advanced.outcome, hy::AdvancedVerdict::Outcome::KeptFromGpu);
    EXPECT_EQ(notes.step_key,
              "Gl | PowerVR B-Series BXM-8-256 | PowerVR | OpenGL ES 3.2 build 24.2 | 8 GB | app 0.9.4");
    EXPECT_EQ(notes.hung_note_path, folder.note("gpu-hung"));
}

TEST(DeviceNotesAtStart, WithoutTheHostsTextsNoTrialGuardAndAHangOfThisProcessWins) {
    NoteFolder folder;
    auto in = inputs_in(folder);
    in.host.reset();
    hy::set_hung_this_run(folder.note("gpu-hung"), in.info, true);
    // Set beforehand to show precedence: the hang's reason replaces one that is already there.
    in.raster_off = "an earlier reason";
    const auto notes = hy::open_device_notes(in);
    EXPECT_FALSE(notes.trial_guard);
    EXPECT_TRUE(notes.hung_here);
    EXPECT_EQ(notes.raster_off, "the GPU hung or was reset while drawing frames");
    // Takes the process-wide record back, which would otherwise keep the second open below off the
    // GPU too.
    hy::set_hung_this_run(folder.note("gpu-hung"), in.info, false);

    // A clean start offers the advanced blends to their self-check, keyed with "-" for no system text.
    const auto clean = hy::open_device_notes(inputs_in(folder));
    EXPECT_EQ(clean.advanced.outcome, hy::AdvancedVerdict::Outcome::Offered);
    ASSERT_TRUE(clean.advanced.advanced);
    EXPECT_EQ(clean.advanced.advanced->note.key,
              "Gl | PowerVR B-Series BXM-8-256 | PowerVR | OpenGL ES 3.2 build 24.2 | 8 GB | app 0.9.4 | os Linux 6.1");
    EXPECT_EQ(hy::advanced_note::advanced_key("dev", "1", std::nullopt), "dev | app 1 | os -");
}

}  // namespace

}  // namespace device_notes_test
