/*
 * Checks the guard that keeps frames on the CPU after crashes in the GPU's first frames. A guard
 * decides from the note's strikes, held runs and open window; a ticket then opens a window in the
 * note and closes it once enough frames are drawn or the ticket goes. A window still in the note
 * at the next decision means that the run ended inside it. New processes are played by making
 * fresh guards, and crashes by writing the open window back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/clock.hpp"
#include "render/software/hybrid/notes/trial_guard.hpp"
#include "render/software/hybrid/tests/notes/note_test_folder.hpp"
#include "testlib/logs/log_lines.hpp"

namespace trial_guard_test {

namespace {

namespace hy = pennon_render_software::hybrid;
namespace trial = pennon_render_software::hybrid::gpu_trial;
using hy::testing::NoteFolder;
using Decision = trial::Decision;

// A run: a fresh guard (a new process) deciding on the note.
Decision run_decides(const std::filesystem::path& path, const trial::CrashRecorded& crashes,
                     const std::string& key = "app 1 | gpu g | driver d | os o") {
    // Builds the guard directly instead of through trial::guard, which hands out one guard per
    // path and would repeat its first decision.
    trial::Guard guard(path);
    return guard.decide(key, "g", "d", crashes);
}

// A run that opens its trial window and crashes in it: the window stays in the note.
void run_crashes_in_trial(const std::filesystem::path& path, const trial::CrashRecorded& crashes) {
    // The order matters: decide first, then open the ticket, then copy the note while its window
    // is open. Letting the ticket go closes the window as an orderly end would, so the copy is put
    // back last to look like a crash.
    auto guard = std::make_shared<trial::Guard>(path);
    guard->decide("app 1 | gpu g | driver d | os o", "g", "d", crashes);
    auto ticket = trial::Ticket::open(guard);
    const std::string with_window = NoteFolder::get(path);
    ASSERT_NE(with_window.find("\nopen="), std::string::npos);
    ASSERT_NE(with_window.find("\npid="), std::string::npos);
    ticket.reset();
    NoteFolder::put(path, with_window);  // what a crash leaves behind
}

TEST(GpuTrialGuard, CrashesHoldOneTwoThenFourRunsAndAPassClearsThem) {
    NoteFolder folder;
    const auto path = folder.note("gpu-trial");
    // Counts how often the guard asks for a recorded crash, to show that it asks once per open
    // window and not on held runs.
    int asked = 0;
    const trial::CrashRecorded crashes = [&](std::uint64_t, std::uint32_t) { return ++asked, true; };

    std::vector<Decision> runs;
    EXPECT_EQ(run_decides(path, crashes), Decision::None);
    run_crashes_in_trial(path, crashes);
    // Passes with held = 1, 2 and 4 match the cap after 1, 2 and 3 strikes. The first decision of
    // each pass both counts the crash and uses up one held run.
    for (int held = 1; held <= 4; held *= 2) {
        for (int i = 0; i < held; ++i) runs.push_back(run_decides(path, crashes));
        // Pushed by hand, because the deciding run is inside run_crashes_in_trial, which doesn't
        // return its decision.
        runs.push_back(Decision::TriedAgain);
        run_crashes_in_trial(path, crashes);  // the try runs and crashes too
    }
    const std::vector<Decision> expected = {
        Decision::Held,                                                  // strike 1: 1 run
        Decision::TriedAgain, Decision::HeldAgain, Decision::HeldAgain,  // strike 2: 2 runs
        Decision::TriedAgain, Decision::HeldAgain, Decision::HeldAgain,
        Decision::HeldAgain,  Decision::HeldAgain, Decision::TriedAgain};
    EXPECT_EQ(runs, expected);
    // Four crashes were staged but only three counted: the window of the last one is still open in
    // the note, so both this count and the strikes below stay at 3 until the next run decides.
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(trial::Note::parse(NoteFolder::get(path))->strikes, 3u);

    // The fourth crash: eight runs held; then the try passes.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(run_decides(path, crashes), Decision::HeldAgain) << i;
    pennon::testing::LogLines lines("pennon_render_software::gpu_trial");
    auto guard = std::make_shared<trial::Guard>(path);
    EXPECT_EQ(guard->decide("app 1 | gpu g | driver d | os o", "g", "d", crashes), Decision::TriedAgain);
    auto ticket = trial::Ticket::open(guard);
    const auto first = pennon_platform::now();
    bool passed = false;
    // The 120th frame comes at 119 * 40 = 4760 ms: enough frames, but short of 5 s. The next
    // frame, at exactly 5 s, meets both conditions.
    for (int frame = 0; frame < 120; ++frame) passed = ticket->gpu_frame(first + std::chrono::milliseconds(frame * 40));
    EXPECT_FALSE(passed);  // 120 frames in 4.76 s: not yet
    EXPECT_TRUE(ticket->gpu_frame(first + std::chrono::seconds(5)));
    ticket.reset();
    // A pass deletes the note with its strikes, so the next run decides None as if nothing had
    // happened.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(lines.starting("GPU trial (KX-151): the GPU side drew its first frames (strikes 4 cleared)").size(), 1u);
    EXPECT_EQ(run_decides(path, crashes), Decision::None);
}

TEST(GpuTrialGuard, AWindowWithNoCrashRecordedIsNotCountedAndAnotherKeyStartsOver) {
    NoteFolder folder;
    const auto path = folder.note("gpu-trial");
    const trial::CrashRecorded no_crash = [](std::uint64_t, std::uint32_t) { return false; };
    const trial::CrashRecorded crashed = [](std::uint64_t, std::uint32_t) { return true; };
    // Two strikes with no runs left to hold, and an open window that the first query below says
    // was no crash.
    NoteFolder::put(path, "key=app 1 | gpu g | driver d | os o\nstrikes=2\nheld=0\nopen=17\npid=99\n");
    {
        pennon::testing::LogLines lines("pennon_render_software::gpu_trial");
        // The window isn't counted, so strikes stay at 2 and the GPU is tried again. The 4 runs
        // named in the log line are the cap for the third strike that another crash would bring.
        EXPECT_EQ(run_decides(path, no_crash), Decision::TriedAgain);
        EXPECT_EQ(lines
                      .starting("GPU trial (KX-151): the last run ended during the GPU side's first frames on g (d) "
                                "with no native crash recorded for it")
                      .size(),
                  1u);
        EXPECT_EQ(lines
                      .starting("GPU trial (KX-151): runs crashed in the GPU side's first frames on g (d) before "
                                "(strikes 2): the GPU is tried again; a trial that passes clears them, another crash "
                                "in one keeps frames on the CPU for the next 4 runs")
                      .size(),
                  1u);
    }
    // Deciding removes the open and pid lines, so the same window can't be judged twice; the
    // strikes stay until a trial passes.
    EXPECT_EQ(NoteFolder::get(path), "key=app 1 | gpu g | driver d | os o\nstrikes=2\nheld=0\n");

    // Without a run-record query every open window counts.
    NoteFolder::put(path, "key=app 1 | gpu g | driver d | os o\nstrikes=0\nheld=0\nopen=17\npid=99\n");
    // Strikes go from 0 to 1, whose cap is one run, and this run is the one held.
    EXPECT_EQ(run_decides(path, nullptr), Decision::Held);

    pennon::testing::LogLines lines("pennon_render_software::gpu_trial");
    // The key is compared before the strikes matter, so even a query that says yes holds nothing
    // back for the new build.
    EXPECT_EQ(run_decides(path, crashed, "app 2 | gpu g | driver d | os o"), Decision::None);
    EXPECT_EQ(lines
                  .starting("GPU trial (KX-151): forgot the note of another app build, GPU, driver or system (app 1 "
                            "| gpu g | driver d | os o): this is app 2 | gpu g | driver d | os o")
                  .size(),
              1u);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(GpuTrialGuard, ATornNoteIsNoNoteAndOneGuardDecidesForTheProcess) {
    NoteFolder folder;
    const auto path = folder.note("gpu-trial");
    NoteFolder::put(path, "key=app 1 | gpu g | driver d | os o\nstrikes=2\nheld=1\nopen=17\n");  // no pid line
    pennon::testing::LogLines lines("pennon_render_software::gpu_trial");
    auto shared = trial::guard(path);
    // The path is normalised before the lookup, so another spelling of it gives the same guard,
    // not a second one with its own decision.
    EXPECT_EQ(shared, trial::guard(folder.path() / "graphics" / "." / "gpu-trial"));
    EXPECT_EQ(shared->decide("app 1 | gpu g | driver d | os o", "g", "d", nullptr), Decision::None);
    EXPECT_EQ(lines
                  .starting("GPU trial (KX-151): the note " + path.string() +
                            " isn't readable; taken as no note, nothing is kept off")
                  .size(),
              1u);
    // A second renderer of the process: the same decision, nothing read again.
    NoteFolder::put(path, "key=app 1 | gpu g | driver d | os o\nstrikes=1\nheld=1\n");
    // The note now has a strike and a held run, yet the answer is still None: the guard keeps its
    // first decision for the life of the process.
    EXPECT_EQ(trial::guard(path)->decide("app 1 | gpu g | driver d | os o", "g", "d", nullptr), Decision::None);

    // A passed ticket with no strikes logs nothing and leaves no file.
    std::filesystem::remove(path);
    auto ticket = trial::Ticket::open(shared);
    // Opening the ticket writes the note even with no strikes, since the window has to be on disk
    // before the first frame can crash.
    EXPECT_TRUE(std::filesystem::exists(path));
    const auto t0 = pennon_platform::now();
    // The 120th frame comes at 119 * 50 = 5950 ms and passes; the extra frame after it must do no
    // harm, and passed() must stay true.
    for (int i = 0; i <= 120; ++i) ticket->gpu_frame(t0 + std::chrono::milliseconds(i * 50));
    EXPECT_TRUE(ticket->passed());
    ticket.reset();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(lines.starting("GPU trial (KX-151): the GPU side drew").empty());
}

}  // namespace

}  // namespace trial_guard_test
