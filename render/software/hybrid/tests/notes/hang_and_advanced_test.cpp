/*
 * Exercises two kinds of memory about a GPU: the hang record, which joins a note on disk with a
 * record held by the process, and the verdict on advanced blends, which moves a note from
 * unchecked through checking and trying to passed or failed. Both have to tell a second window of
 * the running process from a later run, so the tests call the same function twice or plant the
 * text that an ended run leaves. Log lines are compared as well, since they are the visible
 * account of each decision.
 */
#include <gtest/gtest.h>

#include "render/software/hybrid/notes/advanced_verdict.hpp"
#include "render/software/hybrid/notes/gpu_note.hpp"
#include "render/software/hybrid/notes/hang_record.hpp"
#include "render/software/hybrid/tests/notes/note_test_folder.hpp"
#include "testlib/logs/log_lines.hpp"

namespace hang_and_advanced_test {

namespace {

namespace hy = pennon_render_software::hybrid;
using hy::testing::NoteFolder;

pennon_webgpu::AdapterInfo lavapipe() {
    pennon_webgpu::AdapterInfo info;
    info.name = "llvmpipe (LLVM 17)";
    info.vendor = 0x10005;
    info.driver = "llvmpipe";
    info.driver_info = "Mesa 24.0";
    info.backend = pennon_webgpu::Api::Vulkan;
    return info;
}

// 16 GiB, which the note's key shows as "16 GB"; halving it gives a key that no longer matches.
constexpr std::uint64_t kMemory = std::uint64_t{16} << 30;

TEST(HangRecord, TwoWindowsOfAProcessCountOneSession) {
    NoteFolder folder;
    const auto path = folder.note("gpu-hung");
    hy::GpuNote note;
    // The note has to carry the key of the same adapter and memory size, or the calls below would
    // take it as one of another GPU and leave its sessions alone.
    note.gpu = hy::GpuNote::key(lavapipe(), kMemory);
    note.hang_count = 1;
    note.sessions = 3;
    ASSERT_TRUE(note.write(path));
    EXPECT_EQ(hy::remember_hangs(path, lavapipe(), kMemory), std::nullopt);
    EXPECT_EQ(hy::remember_hangs(path, lavapipe(), kMemory), std::nullopt);
    // 3 sessions become 4, not 5: the first call counts this process and the second finds it
    // counted already.
    EXPECT_EQ(hy::GpuNote::read(path)->sessions, 4u);
}

TEST(HangRecord, AHangOfOneRendererKeepsTheNextRendererOfTheProcessOnTheCpu) {
    NoteFolder folder;
    const auto path = folder.note("gpu-hung");
    auto info = lavapipe();
    pennon::testing::LogLines lines("pennon_render_software::hybrid");

    // The first renderer's GPU hangs.
    hy::hung(path, info, kMemory, "the driver reset the device");
    // One call to hung does two things: it saves this note for later runs and marks the GPU as
    // hung for the rest of this process.
    const auto note = hy::GpuNote::read(path);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->gpu, hy::GpuNote::key(info, kMemory));
    EXPECT_EQ(note->hang_count, 1u);
    EXPECT_EQ(lines
                  .starting("Router: saved a note that the GPU hung here (Vulkan | llvmpipe (LLVM 17) | llvmpipe | "
                            "Mesa 24.0 | 16 GB; 1 time(s) so far)")
                  .size(),
              1u);

    // A second renderer of the process on the same GPU (another bus id
    // reported as none still matches) reads it.
    info.pci_bus_id = "";
    // Unlike the first test, where a note with one hang returned nothing, the process's own record
    // gives a reason here. The note alone is history; the record is what keeps frames on the CPU.
    EXPECT_EQ(hy::remember_hangs(path, info, kMemory), "the GPU hung or was reset while drawing frames");
    EXPECT_EQ(lines
                  .starting("Router: the GPU hung or was reset earlier in this session (llvmpipe (LLVM 17), Mesa "
                            "24.0)")
                  .size(),
              1u);
    // Another GPU in the same process is not kept off.
    auto other = info;
    // A different device number is enough to make it another GPU to the process record, even with
    // the same name and driver.
    other.device = 7;
    EXPECT_EQ(hy::remember_hangs(path, other, kMemory), std::nullopt);

    // The next hang counts on; once this process's record is gone only the note is logged.
    hy::note_hang(path, info, kMemory);
    EXPECT_EQ(hy::GpuNote::read(path)->hang_count, 2u);
    // Passing false erases the process record but not the note, so the next call behaves like one
    // in a later run: it reports the 2 hangs and returns no reason.
    hy::set_hung_this_run(path, info, false);
    EXPECT_EQ(hy::remember_hangs(path, info, kMemory), std::nullopt);
    EXPECT_EQ(lines
                  .starting("Router: the GPU hung or was reset here before (llvmpipe (LLVM 17), Mesa 24.0, " +
                            hy::date(note->saved) + ", 2 time(s), 0 sessions since)")
                  .size(),
              1u);
    // A note of another memory size is kept as a record.
    EXPECT_EQ(hy::remember_hangs(path, info, kMemory / 2), std::nullopt);
    EXPECT_EQ(lines.starting("Router: the note that the GPU hung here is of another GPU, driver or memory").size(), 1u);
}

// Builds inputs with no device rule, no reason to stay off the GPU and no crash query, so the
// notes alone decide the verdict. Tests set those fields afterwards where they need them.
hy::AdvancedInputs inputs_for(const NoteFolder& folder, const std::string& key = "dev | app 1 | os o") {
    hy::AdvancedInputs in;
    in.backend = pennon_webgpu::Api::Gl;
    in.adapter_name = "PowerVR B-Series BXM-8-256";
    in.driver_info = "OpenGL ES 3.2 build 1.17";
    in.note_path = folder.note("gpu-advanced-blends");
    in.key = key;
    in.trial_path = folder.note("gpu-advanced-trial");
    return in;
}

TEST(AdvancedBlendVerdict, OfferedCheckedWatchedThenPassed) {
    using Outcome = hy::AdvancedVerdict::Outcome;
    using hy::advanced_note::Step;
    NoteFolder folder;
    auto in = inputs_for(folder);
    pennon::testing::LogLines lines("pennon_render_software::hybrid");

    // With no note on disk the decision itself writes one with step Unchecked, before any check
    // has run.
    auto first = hy::decide_advanced_blends(in);
    EXPECT_EQ(first.outcome, Outcome::Offered);
    ASSERT_TRUE(first.advanced);
    EXPECT_EQ(hy::advanced_note::Note::read(in.note_path)->step, Step::Unchecked);

    // The check starts; a second window of the process defers to it.
    first.advanced->start_check();
    EXPECT_EQ(hy::advanced_note::Note::read(in.note_path)->step, Step::Checking);
    // The note says Checking here just as it does in the crash test below, but this process
    // started the check, so the answer is Anothers and the note stays untouched. Reading it as an
    // ended run would turn the blends off under a running check.
    EXPECT_EQ(hy::decide_advanced_blends(in).outcome, Outcome::Anothers);
    EXPECT_EQ(lines.starting("Advanced blends (KX-153): off for this movie, this run's self-check is another's").size(),
              1u);
    EXPECT_EQ(hy::advanced_note::Note::read(in.note_path)->step, Step::Checking);

    // It passes: watched first (the trial window opens).
    EXPECT_TRUE(first.advanced->checked({hy::advanced_note::Answer::Kind::Pass, ""}, in.adapter_name, in.driver_info));
    // A pass moves to Trying because inputs_for gives a trial path; the open window on disk is
    // what a crash in the first frames would leave for the next run to find.
    EXPECT_EQ(hy::advanced_note::Note::read(in.note_path)->step, Step::Trying);
    ASSERT_TRUE(first.advanced->ticket);
    EXPECT_TRUE(hy::advanced_note::window_left_open(*in.trial_path));

    // It draws 120 frames over 5 s: passed.
    const auto t0 = pennon_platform::now();
    // Passing takes both 120 frames and 5 s. The 120th call has i = 119, at 119 * 45 = 5355 ms, so
    // both are met there. One more call follows, so gpu_frame has to accept frames after the
    // ticket is gone.
    for (int i = 0; i <= 120; ++i) first.advanced->gpu_frame(t0 + std::chrono::milliseconds(i * 45));
    EXPECT_EQ(hy::advanced_note::Note::read(in.note_path)->step, Step::Passed);
    EXPECT_FALSE(first.advanced->ticket);
    EXPECT_EQ(lines.starting("Advanced blends (KX-153): drew 120 frames with them without a crash: passed here").size(),
              1u);
}

TEST(AdvancedBlendVerdict, ACrashInTheWatchedFramesOrInsideTheCheckTurnsThemOff) {
    using Outcome = hy::AdvancedVerdict::Outcome;
    NoteFolder folder;
    auto in = inputs_for(folder, "dev | app 1 | os crash");
    const std::string trying = "key=dev | app 1 | os crash\nstep=trying\ntimeouts=0\nwhy=\n";
    const std::string window = "key=dev | app 1 | os crash\nstrikes=0\nheld=0\nopen=1700000000000\npid=77\n";

    struct Case {
        std::optional<bool> crash_recorded;  // none: no run-record query
        Outcome outcome;
    } cases[] = {{std::nullopt, Outcome::Off}, {true, Outcome::Off}, {false, Outcome::On}};
    // Each case plants both files again, since deciding changes them. Without a query, or with one
    // that says yes, the open window counts as a crash and the blends go off. With a query that
    // says no, they stay on but are watched again.
    for (const auto& c : cases) {
        NoteFolder::put(in.note_path, trying);
        NoteFolder::put(*in.trial_path, window);
        in.crash_recorded = nullptr;
        std::uint64_t asked_ms = 0;
        if (c.crash_recorded) {
            in.crash_recorded = [&, answer = *c.crash_recorded](std::uint64_t ms, std::uint32_t pid) {
                // Keeps the time only if the pid is the 77 of the planted window, so the one
                // comparison with asked_ms below proves that both values were handed over.
                asked_ms = pid == 77 ? ms : 0;
                return answer;
            };
        }
        const auto verdict = hy::decide_advanced_blends(in);
        EXPECT_EQ(verdict.outcome, c.outcome);
        if (c.crash_recorded) {
            EXPECT_EQ(asked_ms, 1700000000000u);
        }
        const auto note = hy::advanced_note::Note::read(in.note_path);
        if (c.outcome == Outcome::Off) {
            EXPECT_EQ(note->why, "the app crashed while drawing its first frames with them");
        }
        if (c.outcome == Outcome::On) {
            EXPECT_TRUE(verdict.watched);
        }
    }

    // The last run ended inside the check.
    NoteFolder::put(in.note_path, "key=dev | app 1 | os crash\nstep=checking\ntimeouts=0\nwhy=\n");
    // No check is running in this process for the planted note, so step=checking means that the
    // last run ended inside it. That alone turns the blends off.
    EXPECT_EQ(hy::decide_advanced_blends(in).outcome, Outcome::Off);
    EXPECT_EQ(hy::advanced_note::Note::read(in.note_path)->why,
              "the self-check didn't finish in the last run (a crash, a hang or the app ended inside it)");

    // Device rules and frames kept from the GPU read no note.
    std::filesystem::remove(in.note_path);
    in.kept_from_gpu = "PENNON_ROUTE=cpu";
    EXPECT_EQ(hy::decide_advanced_blends(in).outcome, Outcome::KeptFromGpu);
    // kept_from_gpu is still set, so DeviceOff shows that a device rule is looked at first.
    in.device_reason = "a software GL";
    EXPECT_EQ(hy::decide_advanced_blends(in).outcome, Outcome::DeviceOff);
    // The note was removed above and is still absent, so neither of these outcomes writes one,
    // unlike Offered.
    EXPECT_FALSE(std::filesystem::exists(in.note_path));
}

}  // namespace

}  // namespace hang_and_advanced_test
