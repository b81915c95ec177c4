// Marks, their ageing and the trial files, on a fake clock in a fresh folder.
#include "desktop/gui/backend_trials/backend_trials.hpp"
#include "desktop/crash.hpp"
#include "testlib/files/temp_folder.hpp"
#include "testlib/logs/log_lines.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace pennon_gui::backend_trials_test {
namespace {

// The build as marks store it. Fields in a mark line are split at blanks, so the space in the
// version becomes an underscore; with a space the build would read back as two fields and no
// longer match.
constexpr const char* kVersion = "8.1.0 (abc123)";
constexpr const char* kBuild = "8.1.0_(abc123)";

// Doesn't create folders: if the parent is missing the stream fails without a word and no file
// appears. Tests that store a file before the first `start()` therefore make `graphics`
// themselves.
void put_file(const std::filesystem::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Plays several runs of the program over one folder. What passes from one run to the next is what
// lies in `graphics`, and the clock stands still until a test moves it.
struct TrialsFixture : ::testing::Test {
    testlib::TempFolder temp{"trials"};
    std::uint64_t clock = 1000;
    // Counts as one program start: it turns left trial files into crash marks, ages the stored
    // marks and drops those that are over. Calling it again is thus a step of a test, not just a
    // way to get another object. The clock is read through `this`, so a later change to `clock` is
    // seen by objects already made.
    BackendTrials start() {
        return BackendTrials::for_build(temp.path, kVersion, [this] { return clock; });
    }
    std::filesystem::path graphics() const { return temp.path / "graphics"; }
};

// The hold doubles with each mark and stops at 64 runs: 1, 2, 4, and so on to 32 for six and 64
// for seven. The large counts guard the cap, since a plain 32-bit shift by `times - 1` would
// overflow long before 4294967295. Zero marks hold nothing.
TEST(Marks, HoldRuns) {
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{0, 0},  {1, 1},   {2, 2},   {3, 4},           {6, 32},
                                                             {7, 64}, {40, 64}, {32, 64}, {4294967295u, 64}};
    for (auto [times, runs] : cases) EXPECT_EQ(hold_runs(times), runs) << times;
}

// Three numbers must follow the name: times, time and runs since. If one is missing, negative, a
// bare sign or too big (4294967296 is one past 32 bits), the rest of the line is dropped and it
// reads like a lone name: once, at the given time 77, with no build. A count of 0 is raised to 1.
// The flag and build may be absent, and a flag other than `1` reads as false. A blank line gives
// no mark.
TEST(Marks, LinesAsTheyAreRead) {
    struct Case {
        const char* line;
        std::optional<Mark> mark;
    };
    const Case cases[] = {
        {"vulkan", Mark{"vulkan", 1, 77, 0, false, ""}},
        {"vulkan 0 5 2 1 b", Mark{"vulkan", 1, 5, 2, true, "b"}},
        {"vulkan 3 5 2 true b", Mark{"vulkan", 3, 5, 2, false, "b"}},
        {"vulkan 3 5 2 1 b extra", Mark{"vulkan", 3, 5, 2, true, "b"}},
        {"vulkan +3 +5 +2", Mark{"vulkan", 3, 5, 2, false, ""}},
        {"vulkan -3 5 2 1 b", Mark{"vulkan", 1, 77, 0, false, ""}},
        {"vulkan + 5 2 1 b", Mark{"vulkan", 1, 77, 0, false, ""}},
        {"vulkan 4294967296 5 2 1 b", Mark{"vulkan", 1, 77, 0, false, ""}},
        {"vulkan 3 5", Mark{"vulkan", 1, 77, 0, false, ""}},
        {"  gl\t2  9 1 0 x ", Mark{"gl", 2, 9, 1, false, "x"}},
        {"", std::nullopt},
        {" \t ", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_mark_line(c.line, 77), c.mark) << c.line;
}

// Written text has no newline after the last mark. Reading is looser than writing: it also takes
// carriage returns and skips empty lines.
TEST(Marks, FileTextRoundTrips) {
    const std::vector<Mark> marks = {{"vulkan", 2, 10, 3, true, "b"}, {"gl", 1, 11, 0, false, "b"}};
    EXPECT_EQ(format_marks(marks), "vulkan 2 10 3 1 b\ngl 1 11 0 0 b");
    EXPECT_EQ(parse_marks("vulkan 2 10 3 1 b\r\n\n\ngl 1 11 0 0 b", 0), marks);
}

// A lone name has an empty build, which differs from this build. `marks` hides such a mark for
// `crashed` but returns it for `worked`, where the build doesn't matter. Hiding deletes nothing;
// the file goes at the next start.
TEST_F(TrialsFixture, ALoneApiNameReadsAsAnotherBuildsMarkAndIsForgotten) {
    auto trials = start();
    put_file(graphics() / "crashed", "vulkan");
    put_file(graphics() / "worked", "vulkan");
    EXPECT_TRUE(trials.marks("crashed").empty());
    ASSERT_EQ(trials.marks("worked").size(), 1u);
    EXPECT_EQ(trials.marks("worked")[0], (Mark{"vulkan", 1, 1000, 0, false, ""}));
    pennon::testing::LogLines logs("pennon_gui::backend_trials");
    start();
    EXPECT_FALSE(std::filesystem::exists(graphics() / "crashed"));
    EXPECT_TRUE(std::filesystem::exists(graphics() / "worked"));
    // Says 1 run although the line held no count: ageing adds this start to the 0 before the mark
    // is judged.
    EXPECT_EQ(logs.starting("Graphics: forgot `crashed` for vulkan (1 run since): it was made by another build of "
                            "the app, which is tried afresh")
                  .size(),
              1u);
}

// One bad byte makes the whole file read as empty, even though the fields before it are well
// formed. The next `add` then starts again at 1 and overwrites the file.
TEST_F(TrialsFixture, NotUtf8ReadsEmptyAndIsReplaced) {
    auto trials = start();
    put_file(graphics() / "lost-often", "vulkan 1 1 1 0 \xff\xfe");
    EXPECT_TRUE(trials.all_marks_at("lost-often", 0).empty());
    EXPECT_EQ(trials.add("lost-often", "vulkan"), 1u);
    EXPECT_EQ(testlib::read_file(graphics() / "lost-often"), std::string("vulkan 1 1000 0 0 ") + kBuild);
}

TEST_F(TrialsFixture, AddCountsAndSaturates) {
    auto trials = start();
    EXPECT_EQ(trials.add("crashed", "vulkan"), 1u);
    // Moved after `start()`, so the mark's 2000 shows that the time is taken at each `add` and not
    // once at the start.
    clock = 2000;
    EXPECT_EQ(trials.add("crashed", "vulkan"), 2u);
    EXPECT_EQ(trials.marks("crashed")[0], (Mark{"vulkan", 2, 2000, 0, false, kBuild}));
    // The count is already the largest 32-bit value. Wrapping to 0 would turn the longest hold
    // into none.
    put_file(graphics() / "crashed", std::string("vulkan 4294967295 5 3 1 ") + kBuild);
    EXPECT_EQ(trials.add("crashed", "vulkan"), 4294967295u);
}

// An empty list is stored as no file at all. The first call has no file to delete and the last one
// removes the sole mark; neither may log, as both are ordinary.
TEST_F(TrialsFixture, WriteOfNothingDeletesQuietly) {
    auto trials = start();
    pennon::testing::LogLines logs("pennon_gui::backend_trials");
    trials.write("crashed", {});
    trials.add("crashed", "gl");
    trials.remove("crashed", "gl");
    EXPECT_FALSE(std::filesystem::exists(graphics() / "crashed"));
    EXPECT_TRUE(logs.lines().empty());
}

// When new marks can't be stored, the old file goes too, so that outdated marks aren't taken for
// current ones at a later start. The earlier `gl` mark is lost with it, which is why the log must
// say so.
TEST_F(TrialsFixture, AFailedWriteDeletesTheFileAndSaysSo) {
    auto trials = start();
    trials.add("crashed", "gl");
    // The temporary file's name is taken by a folder, so it can't be written.
    std::filesystem::create_directory(graphics() / (".crashed." + std::to_string(::getpid()) + ".tmp"));
    // A folder with something in it can't be cleared away by a plain remove, so the name stays
    // taken.
    std::filesystem::create_directory(graphics() / (".crashed." + std::to_string(::getpid()) + ".tmp") / "x");
    pennon::testing::LogLines logs("pennon_gui::backend_trials");
    trials.add("crashed", "vulkan");
    EXPECT_FALSE(std::filesystem::exists(graphics() / "crashed"));
    const auto lines = logs.starting("Graphics: couldn't keep `crashed` (");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("; it was deleted, so nothing it held is held"), std::string::npos) << lines[0];
}

// Each start adds one run before judging. A single `worked` or `unexplained` mark lasts through 30
// runs and goes at 31: from 29, one start keeps it and two don't. Marks made twice outlive that
// limit here. A `crashed` mark of this build isn't dropped for age (29 + 50 = 79 stays), but
// another build's goes at the first start. `lost-often` and `driver-crashed` go once their flag
// says the backend has drawn since, whatever their age.
TEST_F(TrialsFixture, AgeingByKind) {
    // kind, stored line (this build unless said), starts, kept afterwards
    struct Case {
        const char* kind;
        std::string line;
        int starts;
        bool kept;
    };
    const std::string b = kBuild;
    const Case cases[] = {
        {"worked", "vulkan 1 5 29 0 other", 1, true},  // another build's "worked" counts
        {"worked", "vulkan 1 5 29 0 " + b, 2, false},  // reaches 31
        {"worked", "vulkan 1 5 29 0 " + b, 1, true},         {"worked", "vulkan 2 5 29 0 " + b, 40, true},
        {"crashed", "vulkan 1 5 29 0 " + b, 50, true},       {"crashed", "vulkan 1 5 0 0 other", 1, false},
        {"unexplained", "vulkan 1 5 29 0 " + b, 1, true},  // 30
        {"unexplained", "vulkan 1 5 29 0 " + b, 2, false},   {"unexplained", "vulkan 2 5 29 0 " + b, 5, true},
        {"lost-often", "vulkan 1 5 0 1 " + b, 1, false},     {"lost-often", "vulkan 9 5 90 0 " + b, 1, true},
        {"driver-crashed", "vulkan 1 5 0 1 " + b, 1, false}, {"driver-crashed", "vulkan 1 5 0 0 " + b, 3, true},
    };
    for (const auto& c : cases) {
        // Clears what the last case left, since a kept mark would otherwise be aged along with the
        // next one. The folder is made again because `put_file` needs it.
        std::filesystem::remove_all(graphics());
        std::filesystem::create_directories(graphics());
        put_file(graphics() / c.kind, c.line);
        for (int i = 0; i < c.starts; ++i) start();
        EXPECT_EQ(std::filesystem::exists(graphics() / c.kind), c.kept) << c.kind << " " << c.line;
    }
}

TEST_F(TrialsFixture, WorkedForgottenByAgeSaysHowOld) {
    std::filesystem::create_directories(graphics());
    // Stored at 30, so this start brings it to 31, the first count past the limit, and the log
    // gives the raised number. Build `b` isn't this build, yet the reason logged is age.
    put_file(graphics() / "worked", "vulkan 1 5 30 0 b");
    pennon::testing::LogLines logs("pennon_gui::backend_trials");
    start();
    EXPECT_EQ(
        logs.starting("Graphics: forgot `worked` for vulkan (31 runs since): the default order is tried again").size(),
        1u);
}

// A file named `trial-<pid>-<api>` that outlived its process counts as one crash of that backend.
// The two files here raise the same mark in turn, so the warnings go from 1 to 2 with holds of 1
// and 2 runs, whichever file is read first.
TEST_F(TrialsFixture, LeftTrialFilesBecomeCrashes) {
    std::filesystem::create_directories(graphics());
    put_file(graphics() / "trial-111-vulkan", "");
    put_file(graphics() / "trial-222-vulkan", "");
    // Young enough to survive ageing, so its absence afterwards comes from the crashes found: they
    // take the place of the unexplained mark.
    put_file(graphics() / "unexplained", std::string("vulkan 1 5 0 0 ") + kBuild);
    // Has no second dash and so names no backend. It is left where it is rather than guessed at or
    // deleted.
    put_file(graphics() / "trial-nodash", "");
    pennon::testing::LogLines logs("pennon_gui::backend_trials");
    auto trials = start();
    const auto warnings = logs.starting("Trying vulkan ended the program before (");
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], "Trying vulkan ended the program before (1 time), so it's tried last for 1 run");
    EXPECT_EQ(warnings[1], "Trying vulkan ended the program before (2 times), so it's tried last for 2 runs");
    auto crashed = trials.marks("crashed");
    ASSERT_EQ(crashed.size(), 1u);
    EXPECT_EQ(crashed[0].times, 2u);
    EXPECT_EQ(crashed[0].runs_since, 1u);  // aged by this start too
    EXPECT_FALSE(std::filesystem::exists(graphics() / "unexplained"));
    EXPECT_FALSE(std::filesystem::exists(graphics() / "trial-111-vulkan"));
    EXPECT_TRUE(std::filesystem::exists(graphics() / "trial-nodash"));
}

TEST_F(TrialsFixture, ATrialLockedByARunningInstanceIsLeftAlone) {
    std::filesystem::create_directories(graphics());
    const auto path = graphics() / "trial-333-gl";
    put_file(path, "");
    // A `flock` lock belongs to the open file, not to the process, so another open of the same
    // path in this process is refused as well. That lets the test stand in for a second running
    // instance.
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    auto trials = start();
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(trials.marks("crashed").empty());
    ::close(fd);
}

// A trial ends either when its object is destroyed or through `end_running_trials`, which deletes
// the files while the objects still exist. An object destroyed after that must leave the count
// alone, or it would run below zero.
TEST_F(TrialsFixture, TrialsEndByDropAndByTheCrashPath) {
    auto trials = start();
    {
        auto trial = trials.start_trial("vulkan");
        ASSERT_TRUE(trial);
        EXPECT_TRUE(std::filesystem::exists(trial->path()));
        EXPECT_EQ(trial->path().filename(), "trial-" + std::to_string(::getpid()) + "-vulkan");
        EXPECT_EQ(running_trials_count(), 1u);
    }
    EXPECT_EQ(running_trials_count(), 0u);
    auto kept = trials.start_trial("gl");
    ASSERT_TRUE(kept);
    const auto path = kept->path();
    end_running_trials();
    EXPECT_FALSE(std::filesystem::exists(path));
    kept.reset();  // ends nothing twice
    EXPECT_EQ(running_trials_count(), 0u);
}

TEST_F(TrialsFixture, AProcessKilledDuringItsTrialIsCountedAtTheNextStart) {
    auto trials = start();
    // The trial starts after the fork, in the child, so the file carries the child's pid and the
    // parent holds nothing of it. SIGKILL can't be caught, so no destructor or handler gets to
    // delete the file.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto trial = trials.start_trial("vulkan");
        ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    // The child must be gone before the next `start()`, which would otherwise look at the folder
    // too early. The signal check then rules out that it ended by the fallback `_exit`.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(std::filesystem::exists(graphics() / ("trial-" + std::to_string(child) + "-vulkan")));
    pennon::testing::LogLines logs("pennon_gui::backend_trials");
    auto next = start();
    EXPECT_EQ(logs.starting("Trying vulkan ended the program before (1 time), so it's tried last for 1 run").size(),
              1u);
    EXPECT_EQ(next.marks("crashed").size(), 1u);
}

TEST_F(TrialsFixture, AFatalErrorTheProgramReportsLeavesNoTrialFile) {
    auto trials = start();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("PENNON_CRASH_DIALOG", "0", 1);
        auto trial = trials.start_trial("vulkan");
        // The process ends inside this call with `trial` still in scope, so its destructor isn't
        // what removes the file; the error path has to do it. Status 70 shows that the child got
        // that far.
        pennon_desktop::show_error("the test's fatal error");
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 70);
    EXPECT_FALSE(std::filesystem::exists(graphics() / ("trial-" + std::to_string(child) + "-vulkan")));
    pennon::testing::LogLines logs("pennon_gui::backend_trials");
    start();
    EXPECT_TRUE(logs.starting("Trying vulkan").empty());
}

// Drawing clears `crashed` and `unexplained` at once. The `driver-crashed` and `lost-often` marks
// stay for the rest of this run with their flag set, and the next start drops them.
TEST_F(TrialsFixture, FinishAsDrewRemembersAndClearsTheApisMarks) {
    auto trials = start();
    trials.add("crashed", "vulkan");
    trials.add("driver-crashed", "vulkan");
    trials.add("lost-often", "vulkan");
    trials.add("unexplained", "vulkan");
    // The two flags say that the backend drew and that it may be remembered as `worked`. The trial
    // is handed over, and is ended when the call is done.
    trials.finish_as(trials.start_trial("vulkan"), "vulkan", true, true);
    EXPECT_EQ(testlib::read_file(graphics() / "worked"), std::string("vulkan 1 1000 0 0 ") + kBuild);
    EXPECT_TRUE(trials.marks("crashed").empty());
    EXPECT_TRUE(trials.marks("unexplained").empty());
    EXPECT_TRUE(trials.marks("driver-crashed")[0].drew_since);
    EXPECT_TRUE(trials.marks("lost-often")[0].drew_since);
    EXPECT_EQ(running_trials_count(), 0u);
}

TEST_F(TrialsFixture, FinishAsDrewWithoutRememberLeavesWorkedAlone) {
    auto trials = start();
    trials.write("worked", {Mark{"gl", 1, 5, 2, false, "x"}});
    trials.add("crashed", "vulkan");
    trials.add("driver-crashed", "vulkan");
    trials.add("lost-often", "vulkan");
    // Without a trial there is no file to end, but the marks are still updated. With the last flag
    // false, `worked` keeps its `gl` line unchanged.
    trials.finish_as(std::nullopt, "vulkan", true, false);
    EXPECT_EQ(testlib::read_file(graphics() / "worked"), "gl 1 5 2 0 x");
    EXPECT_TRUE(trials.marks("crashed").empty());
    start();
    EXPECT_FALSE(std::filesystem::exists(graphics() / "driver-crashed"));
    EXPECT_FALSE(std::filesystem::exists(graphics() / "lost-often"));
}

// A `worked` mark for the same backend is rewritten only once it has aged out. With 3 times, 40
// runs don't end it, so the file stays as it was; with 1 time, 31 runs do, and a new mark with
// this time and build replaces it.
TEST_F(TrialsFixture, FinishAsDrewKeepsACurrentWorkedMark) {
    auto trials = start();
    trials.write("worked", {Mark{"vulkan", 3, 5, 40, false, "x"}});
    trials.finish_as(std::nullopt, "vulkan", true, true);
    EXPECT_EQ(testlib::read_file(graphics() / "worked"), "vulkan 3 5 40 0 x");
    trials.write("worked", {Mark{"vulkan", 1, 5, 31, false, "x"}});
    trials.finish_as(std::nullopt, "vulkan", true, true);
    EXPECT_EQ(testlib::read_file(graphics() / "worked"), std::string("vulkan 1 1000 0 0 ") + kBuild);
}

// A hold lasts while the runs since are no more than `hold_runs(times)`. One crash holds for 1
// run: at 1 it still counts, at 2 it is over. The limit is included because the start that counts
// a crash already ages it to 1, and that is the run it must hold for.
TEST_F(TrialsFixture, FinishAsNotDrewForgetsCrashesWhoseHoldIsOver) {
    auto trials = start();
    trials.write("crashed", {Mark{"vulkan", 1, 5, 1, false, kBuild}});
    trials.finish_as(std::nullopt, "vulkan", false, false);
    EXPECT_EQ(trials.marks("crashed").size(), 1u);  // still held
    trials.write("crashed", {Mark{"vulkan", 1, 5, 2, false, kBuild}});
    pennon::testing::LogLines logs("pennon_gui::backend_trials");
    trials.finish_as(std::nullopt, "vulkan", false, false);
    EXPECT_TRUE(trials.marks("crashed").empty());
    EXPECT_EQ(logs.starting("Graphics: vulkan was tried again without crashing: its crashes are forgotten").size(), 1u);
}

TEST_F(TrialsFixture, LostOftenAndDriverHeld) {
    auto trials = start();
    // By the same rule `gl` (0 of 2) and `vulkan` (1 of 1) are held, `dx12` (2 of 1) isn't, and
    // `metal` is left out as another build's. The result doesn't follow the file's order:
    // `vulkan`, the later mark with fewer crashes, comes first.
    trials.write("driver-crashed", {Mark{"gl", 2, 50, 0, false, kBuild}, Mark{"vulkan", 1, 90, 1, false, kBuild},
                                    Mark{"dx12", 1, 20, 2, false, kBuild}, Mark{"metal", 2, 10, 0, false, "x"}});
    EXPECT_EQ(trials.driver_held(), (std::vector<std::string>{"vulkan", "gl"}));  // dx12's hold is over
    // Three losses hold for 4 runs, so `vulkan` at 4 is on its last one. For `gl`, 2 runs are past
    // its hold of 1.
    trials.write("lost-often", {Mark{"vulkan", 3, 5, 4, false, kBuild}, Mark{"gl", 1, 5, 2, false, kBuild}});
    EXPECT_TRUE(trials.lost_often("vulkan"));
    EXPECT_FALSE(trials.lost_often("gl"));
}

TEST(Trials, AFolderThatCantBeMadeIsSaid) {
    testlib::TempFolder temp{"trials"};
    // A plain file can't contain a folder, so making `graphics` below it fails. The object must
    // still work: it reads no marks and starts no trial, and the program can go on without the
    // record.
    std::ofstream(temp.path / "file") << "x";
    pennon::testing::LogLines logs("pennon_gui::backend_trials");
    auto trials = BackendTrials::for_build(temp.path / "file", kVersion, [] { return 1; });
    EXPECT_EQ(logs.starting("Couldn't keep track of graphics backends: ").size(), 1u);
    EXPECT_TRUE(trials.marks("worked").empty());
    EXPECT_FALSE(trials.start_trial("vulkan"));
}

}  // namespace
}  // namespace pennon_gui::backend_trials_test
