// Choosing the graphics API under a fake environment: its log lines, the
// candidate policy and the steps, with the tries stood in for.
#include "desktop/gui/graphics/graphics_setup.hpp"
#include "desktop/gui/graphics/api_names.hpp"
#include "testlib/files/temp_folder.hpp"
#include "testlib/logs/log_lines.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>

namespace pennon_gui::graphics_setup_test {
namespace {

using namespace pennon_webgpu;
using pennon_desktop::GraphicsBackend;

constexpr const char* kSetupVersion = "8.1.0 (abc123)";
// The version as it stands in a mark: the space becomes an underscore, since a mark's fields are
// separated by spaces.
constexpr const char* kSetupBuild = "8.1.0_(abc123)";

// Gives each test an empty cache folder of its own, so marks and trials left by one test or by an
// installed program can't sway another.
struct SetupFixture : ::testing::Test {
    testlib::TempFolder temp{"setup"};
    SetupInputs inputs;
    std::vector<std::pair<ApiSet, bool>> tries;  // each step's set and whether it took a CPU adapter
    void SetUp() override {
        inputs.cache_folder = temp.path;
        inputs.version = kSetupVersion;
        // A fixed clock keeps ages and times written to the folder the same in every run.
        inputs.clock = [] { return std::uint64_t{100000}; };
    }
    // Stands in for drawing to the window: it notes what it was asked to try, then fails with the
    // message. The returned step writes to the fixture's `tries`, so it must not outlive the
    // fixture.
    TryStep failing(std::string message) {
        return [this, message](ApiSet set, PowerPreference, bool allow_cpu) -> TryOutcome {
            tries.emplace_back(set, allow_cpu);
            return TryFailed{message};
        };
    }
    // Plants a record as an earlier start would have left it. Call it before the set-up reads the
    // folder; a second call for the same kind replaces the text.
    void put(std::string_view kind, std::string_view text) {
        std::filesystem::create_directories(temp.path / "graphics");
        std::ofstream(temp.path / "graphics" / std::string(kind)) << text;
    }
};

TEST_F(SetupFixture, NoMarksAndTheDefaultChoice) {
    pennon::testing::LogLines logs("pennon_gui::graphics");
    auto result = set_up_graphics_with(inputs, failing("no adapter"));
    ASSERT_FALSE(result);
    // The error names the APIs tried, while the step's own reason, "no adapter", goes to the log
    // only.
    EXPECT_EQ(result.error().message(), "No graphics backend of vulkan could draw to the window");
    ASSERT_EQ(tries.size(), 1u);
    EXPECT_EQ(tries[0], std::pair(api_bit(Api::Vulkan), true));  // no later candidate: a CPU adapter is taken
    const std::vector<std::string> expected = {
        "Saved choices: graphics API default, partial redraws off, Smooth Motion off (not chosen), quality high "
        "(default; the game may set its own); notes: gpu-hung none (a record only: every start tries the GPU)",
        "Graphics marks: none",
        "Graphics APIs to try, in order: vulkan",
        "Couldn't draw with vulkan: no adapter",
    };
    // Compares the whole log in order, so one line more, fewer or moved fails the test.
    EXPECT_EQ(logs.lines(), expected);
    // A step that fails but returns ends its trial like any other, and so leaves no crash mark.
    EXPECT_EQ(running_trials_count(), 0u);
    EXPECT_FALSE(std::filesystem::exists(temp.path / "graphics" / "crashed"));
}

TEST_F(SetupFixture, AChoiceOfAnotherApiWarnsAndTriesVulkan) {
    for (auto [backend, name] : {std::pair{GraphicsBackend::Metal, "metal"}, std::pair{GraphicsBackend::Dx12, "dx12"},
                                 std::pair{GraphicsBackend::Gl, "gl"}}) {
        tries.clear();
        inputs.backend = backend;
        pennon::testing::LogLines logs("pennon_gui::graphics");
        set_up_graphics_with(inputs, failing("x"));
        // The space after "API" keeps the "Graphics APIs to try" line out of this count.
        EXPECT_EQ(logs.starting("Graphics API ").size(), 1u) << name;  // one warning, naming the choice
        EXPECT_EQ(logs.starting(std::string("Graphics API ") + name + " isn't available here; using another").size(),
                  1u);
        ASSERT_EQ(tries.size(), 1u);
        EXPECT_EQ(tries[0], std::pair(api_bit(Api::Vulkan), true));
    }
    inputs.backend = GraphicsBackend::Vulkan;
    pennon::testing::LogLines logs("pennon_gui::graphics");
    set_up_graphics_with(inputs, failing("x"));
    // Vulkan chosen outright must not bring up the warning.
    EXPECT_TRUE(logs.starting("Graphics API vulkan isn't").empty());
}

TEST_F(SetupFixture, ADriverHeldVulkanIsTriedFromTheTail) {
    // A mark of a crash inside the driver, for this same build. It empties the ordinary list of
    // candidates, as Vulkan is the only one here; that is why the expected line below has nothing
    // between the colon and the reason.
    put("driver-crashed", std::string("vulkan 1 5 0 0 ") + kSetupBuild);
    pennon::testing::LogLines logs("pennon_gui::graphics");
    auto result = set_up_graphics_with(inputs, failing("no adapter"));
    EXPECT_EQ(logs.starting("Graphics APIs to try, in order: ").at(0),
              "Graphics APIs to try, in order:  (Reason: vulkan held back, crashed inside its driver while drawing; "
              "tried last if nothing else draws)");
    EXPECT_EQ(logs.starting("Graphics: no API that isn't held back could draw; trying vulkan (blind fix: APIs held "
                            "after a crash inside their driver come last)")
                  .size(),
              1u);
    // The held API is still tried, once, rather than giving up without any attempt, and the final
    // error names it like an ordinary candidate.
    ASSERT_EQ(tries.size(), 1u);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "No graphics backend of vulkan could draw to the window");
}

TEST_F(SetupFixture, SavedChoicesLine) {
    struct Case {
        std::function<void(SetupInputs&)> set;
        const char* start;  // the line's text up to "; notes"
    };
    const Case cases[] = {
        {[](SetupInputs& i) {
             i.backend = GraphicsBackend::Vulkan;
             i.backend_from_cli = true;
         },
         "Saved choices: graphics API vulkan (command line), partial redraws off, Smooth Motion off (not chosen), "
         "quality high (default; the game may set its own)"},
        {[](SetupInputs& i) {
             // Without `backend_from_cli`, a chosen API is reported as saved.
             i.backend = GraphicsBackend::Gl;
             i.partial_redraw_saved = true;
             i.smooth_motion = true;
         },
         "Saved choices: graphics API gl (saved), partial redraws on, Smooth Motion on (saved), quality high "
         "(default; the game may set its own)"},
        {[](SetupInputs& i) {
             // The environment wins over the saved choice: saved on and environment off gives off,
             // and the line names the variable. A Smooth Motion set to false reads "(saved)",
             // unlike one never set, which reads "(not chosen)".
             i.partial_redraw_saved = true;
             i.partial_redraw_env = false;
             i.smooth_motion = false;
             i.cli_quality = pennon_desktop::StageQuality::High16x16Linear;
         },
         "Saved choices: graphics API default, partial redraws off (PENNON_PARTIAL_REDRAW), Smooth Motion off "
         "(saved), quality high16x16linear (command line)"},
        {[](SetupInputs& i) { i.partial_redraw_env = true; },
         "Saved choices: graphics API default, partial redraws on (PENNON_PARTIAL_REDRAW), Smooth Motion off (not "
         "chosen), quality high (default; the game may set its own)"},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh copy, so one case's choices don't leak into the next.
        SetupInputs in = inputs;
        c.set(in);
        const std::string line = saved_choices_line(in, 0);
        EXPECT_EQ(line.substr(0, line.find("; notes")), c.start);
    }
}

TEST_F(SetupFixture, TheGpuHungNoteIsSummarised) {
    put("gpu-hung", "saved=+100\ngpu=X\nsessions=3\r\n");
    // The note was saved at second 100 and is read 129600 seconds later, which is 1.5 days. The
    // plus sign before the number and the carriage return at the end must not spoil the parsing.
    const std::string line = saved_choices_line(inputs, 100 + 86400 * 3 / 2);
    EXPECT_NE(line.find("notes: gpu-hung kept (X; 1.5 days ago, 3 sessions since) (a record only"), std::string::npos)
        << line;
    // Each case is read at second 43300. Saved at 100 gives 43200 seconds, or 0.5 days; saved at
    // 50000 lies in the future and counts as 0 days. A negative number, or 2 to the power of 64,
    // which no longer fits 64 bits, shows as "?". Where both names are present, `hang_sessions`
    // wins over `sessions` and `hang_count` over `hangs`.
    const std::pair<const char*, const char*> cases[] = {
        {"saved=100\ngpu=X\nsessions=3\r\n", "kept (X; 0.5 days ago, 3 sessions since)"},
        {"saved=-1\nhang_sessions=2\nsessions=9\nhangs=4", "kept (?; ?, 2 sessions since, 4 hangs)"},
        {"gpu=Y\nhang_count=1\nhangs=4", "kept (Y; ?, ? sessions since, 1 hangs)"},
        {"saved=18446744073709551616", "kept (?; ?, ? sessions since)"},
        {"saved=50000", "kept (?; 0 days ago, ? sessions since)"},
        {"", "kept (?; ?, ? sessions since)"},
    };
    for (auto [text, summary] : cases) EXPECT_EQ(note_summary(text, 43300), summary) << text;
}

TEST_F(SetupFixture, GraphicsMarksLine) {
    auto trials = BackendTrials::for_build(temp.path, kSetupVersion, inputs.clock);
    const std::string b = kSetupBuild;
    // This mark carries another build's name and is still listed, so a record of what worked
    // outlasts an update.
    trials.write("worked", {Mark{"vulkan", 1, 5, 1, false, "old"}});
    // The expected runs left come out as the hold, plus one, less the runs since. One crash holds
    // for 1 run: after 1 run, 1 + 1 - 1 = 1 is left, and after 2 runs none, so metal's hold is
    // over. Forty crashes hold for 64 runs: 64 + 1 - 3 = 62.
    trials.write("crashed",
                 {Mark{"vulkan", 1, 5, 1, false, b}, Mark{"metal", 1, 5, 2, false, b}, Mark{"gl", 40, 5, 3, false, b}});
    // Two losses hold for 2 runs: 2 + 1 - 0 = 3 left, this one included.
    trials.write("lost-often", {Mark{"dx12", 2, 5, 0, false, b}});
    trials.write("unexplained", {Mark{"gl", 1, 5, 4, false, b}});
    EXPECT_EQ(graphics_marks_line(trials, 0),
              "Graphics marks: worked: vulkan (1 run since; put first for 30 runs at most); crashed: vulkan (1 time, 1 "
              "run since; held back for 1 run, this one included; an update of the app, or a try that works, ends "
              "it); crashed: metal (1 time, 2 runs since; hold over, tried again); crashed: gl (40 times, 3 runs "
              "since; held back for 62 runs, this one included; an update of the app, or a try that works, ends it); "
              "lost the GPU often: dx12 (2 times, 0 runs since; held back for 3 runs, this one included; an update "
              "of the app, or a try that works, ends it); ended without a crash report: gl (1 of 2; 4 runs since)");
}

TEST_F(SetupFixture, AStartKilledWhileTryingVulkanHoldsItBackNextTime) {
    // A real child process is needed: SIGKILL can't be caught, so no destructor runs and the
    // trial's file stays behind, as after a true crash. The child works on its own copy of the
    // fixture but on the same cache folder.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        set_up_graphics_with(inputs, [](ApiSet, PowerPreference, bool) -> TryOutcome {
            ::kill(::getpid(), SIGKILL);
            return TryFailed{"unreachable"};
        });
        ::_exit(1);
    }
    int status = 0;
    // Waiting also reaps the child, so its process id no longer belongs to a process when the
    // parent looks at the trial left behind.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Tells the kill apart from the `_exit(1)` that follows a set-up which came back.
    ASSERT_TRUE(WIFSIGNALED(status));
    // Both sources are captured because the lines checked below come from the trials as well as
    // from the set-up.
    pennon::testing::LogLines logs(std::vector<std::string>{"pennon_gui::graphics", "pennon_gui::backend_trials"});
    set_up_graphics_with(inputs, failing("x"));
    EXPECT_EQ(logs.starting("Trying vulkan ended the program before (1 time), so it's tried last for 1 run").size(),
              1u);
    // The start that reads the leftover trial already counts as the one run since.
    EXPECT_EQ(logs.starting("Graphics marks: crashed: vulkan (1 time, 1 run since; held back for 1 run, this one "
                            "included; an update of the app, or a try that works, ends it)")
                  .size(),
              1u);
    ASSERT_EQ(tries.size(), 1u);  // the only API is tried all the same
}

TEST_F(SetupFixture, AStartKilledWhileItsDeviceIsMadeAheadHoldsVulkanBackNextTime) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The device's thread ends the process before the window exists.
        GraphicsBegun begun = begin_graphics(inputs);
        // The trial was begun by `begin_graphics`, before this thread starts, so a death inside
        // the driver is on record although no step was ever tried.
        auto early = EarlyDevice::start_with(*begun.first_trial_set, begun.power,
                                             [](ApiSet, PowerPreference) -> EarlyDevice::Made {
                                                 ::kill(::getpid(), SIGKILL);
                                                 return {};
                                             });
        // Keeps the child waiting for the thread; otherwise it could reach `_exit(1)` before the
        // kill.
        early->take();
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    pennon::testing::LogLines logs("pennon_gui::backend_trials");
    set_up_graphics_with(inputs, failing("x"));
    EXPECT_EQ(logs.starting("Trying vulkan ended the program before (1 time), so it's tried last for 1 run").size(),
              1u);
}

TEST_F(SetupFixture, TheFirstHalfStartsTheFirstStepsTrialAndTheStepKeepsIt) {
    GraphicsBegun begun = begin_graphics(inputs);
    ASSERT_EQ(begun.first_trial_set, api_bit(Api::Vulkan));
    ASSERT_TRUE(begun.first_trial);
    // The path is copied now, as `begun` is moved from below.
    const auto file = begun.first_trial->path();
    // The name holds the process id and the API, which keeps the trials of several running
    // programs apart and tells a later start what was being tried.
    EXPECT_EQ(file.filename(), "trial-" + std::to_string(::getpid()) + "-vulkan");
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(running_trials_count(), 1u);
    bool existed_in_step = false;
    auto result = finish_graphics(std::move(begun), [&](ApiSet set, PowerPreference, bool) -> TryOutcome {
        // Looked up inside the step, since the file is gone again once the step has failed.
        existed_in_step = std::filesystem::exists(file);
        // One trial: the first half's, not a second one.
        EXPECT_EQ(running_trials_count(), 1u);
        tries.emplace_back(set, true);
        return TryFailed{"no adapter"};
    });
    ASSERT_FALSE(result);
    EXPECT_TRUE(existed_in_step);
    ASSERT_EQ(tries.size(), 1u);
    EXPECT_EQ(running_trials_count(), 0u);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(SetupFixture, AFirstHalfLetGoOfBeforeTheWindowLeavesNoTrialAndNoMark) {
    // Atomic because the device's thread writes it, and declared outside the block so that it
    // outlives that thread.
    std::atomic<bool> made{false};
    {
        GraphicsStart start{begin_graphics(inputs), nullptr};
        start.device =
            EarlyDevice::start_with(api_bit(Api::Vulkan), start.begun.power, [&made](ApiSet, PowerPreference) {
                made = true;
                return EarlyDevice::Made{};
            });
        EXPECT_EQ(running_trials_count(), 1u);
        // The window couldn't be made: everything goes, the thread waited for.
    }
    // True only because the end of the block waited for the thread; nothing else here does.
    EXPECT_TRUE(made);
    EXPECT_EQ(running_trials_count(), 0u);
    pennon::testing::LogLines logs("pennon_gui::backend_trials");
    // A second start must find neither the trial nor a mark: letting go in good order isn't a
    // crash.
    set_up_graphics_with(inputs, failing("x"));
    EXPECT_TRUE(logs.starting("Trying vulkan ended the program before").empty());
    EXPECT_FALSE(std::filesystem::exists(temp.path / "graphics" / "crashed"));
}

TEST(ApiNames, Vocabulary) {
    const ApiSet primary =
        api_bit(Api::Vulkan) | api_bit(Api::Metal) | api_bit(Api::Dx12) | api_bit(Api::BrowserWebGpu);
    // An API without a word of its own is called "other".
    EXPECT_EQ(backends_names(primary), "vulkan or metal or dx12 or other");
    EXPECT_EQ(backends_names(0), "");
    // The order of the names is fixed by the function: a set of bits can't remember that Gl was
    // written first.
    EXPECT_EQ(backends_names(api_bit(Api::Gl) | api_bit(Api::Vulkan) | api_bit(Api::Noop)), "other or vulkan or gl");
    // Only a set of exactly one API gets that API's name here, so a pair is "other" even though
    // both have names.
    EXPECT_EQ(api_set_name(api_bit(Api::Vulkan) | api_bit(Api::Gl)), "other");
    EXPECT_EQ(api_set_name(api_bit(Api::BrowserWebGpu)), "other");
    // Keeps the order given and drops what it can't use: the unknown "x", and also "metal".
    EXPECT_EQ(held_backends({"metal", "gl", "x", "vulkan", "dx12"}), (std::vector{Api::Gl, Api::Vulkan, Api::Dx12}));
    struct Case {
        Api api;
        bool windows_like, mac, with_gl;
        std::vector<Api> list;
    };
    // The API asked about is not in its own list. Without `with_gl`, Gl drops out on a
    // Windows-like system, yet the sixth case still offers it elsewhere when Vulkan is the one
    // asked about. On a Mac the list is empty.
    const Case cases[] = {
        {Api::Dx12, false, false, true, {Api::Vulkan}},
        {Api::Metal, true, false, true, {Api::Vulkan, Api::Dx12, Api::Gl}},
        {Api::Vulkan, true, false, false, {Api::Dx12}},
        {Api::Gl, true, false, true, {Api::Vulkan, Api::Dx12}},
        {Api::Vulkan, false, true, true, {}},
        {Api::Vulkan, false, false, false, {Api::Gl}},
        {Api::Metal, false, true, true, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(other_apis(c.api, c.windows_like, c.mac, c.with_gl), c.list);
    Steps steps;
    steps.candidates = {api_bit(Api::Vulkan), api_bit(Api::Gl), api_bit(Api::Vulkan)};
    // Position 3 is past the last of three candidates, so all are listed; Vulkan appears twice
    // because repeated tries aren't merged.
    steps.position = 3;
    EXPECT_EQ(steps.tried(), (std::vector<std::string>{"vulkan", "gl", "vulkan"}));
}

}  // namespace
}  // namespace pennon_gui::graphics_setup_test
