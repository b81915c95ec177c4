#include "base/switches.hpp"
#include "desktop/crash.hpp"
#include "desktop/engine_cache.hpp"
#include "desktop/openh264.hpp"
#include "desktop/report_hooks.hpp"
#include "desktop/reports/payload.hpp"
#include "desktop/reports/session.hpp"
#include "desktop/startup.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pennon_desktop::process_services_test {
namespace {

namespace fs = std::filesystem;

struct TempFolder {
    fs::path path;
    TempFolder() {
        char pattern[] = "/tmp/pennon-services-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~TempFolder() { fs::remove_all(path); }
};

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Startup, LauncherPlayTime) {
    using namespace std::chrono;
    auto now = system_clock::time_point(milliseconds(1800000000000));
    const std::pair<const char*, std::optional<long long>> cases[] = {
        {"+1700000000000", 100000000000},
        {"1799999999000", 1000},
        {"-5", std::nullopt},
        {"+", std::nullopt},
        {"12a", std::nullopt},
        {"", std::nullopt},
        {"1800000000001", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    for (auto [text, ms] : cases) {
        auto got = startup::play_pressed_before(text, now);
        if (ms) {
            EXPECT_EQ(got, milliseconds(*ms)) << text;
        } else {
            EXPECT_FALSE(got) << text;
        }
    }
}

// The launcher hands the access cookie over in the environment; it is taken
// once and kept from the programs this one starts.
TEST(Startup, LauncherCookieFromTheEnvironment) {
    ::setenv("PENNON_LAUNCHER_COOKIE", "CF_Authorization=a=b; Path=/", 1);
    EXPECT_EQ(startup::take_launcher_cookie(), "CF_Authorization=a=b; Path=/");
    EXPECT_EQ(pennon::read_switch("PENNON_LAUNCHER_COOKIE"), nullptr);
    EXPECT_EQ(startup::take_launcher_cookie(), std::nullopt);
    ::setenv("PENNON_LAUNCHER_COOKIE", "", 1);
    EXPECT_EQ(startup::take_launcher_cookie(), std::nullopt);
}

TEST(Startup, MilestonesAreNotedOnce) {
    pennon_platform::ManualClock clock;
    startup::Startup s;
    clock.advance(std::chrono::milliseconds(1500));
    s.note(startup::Milestone::WindowShown, "window shown");
    auto first = s.at(startup::Milestone::WindowShown);
    clock.advance(std::chrono::seconds(3));
    s.note(startup::Milestone::WindowShown, "window shown");
    EXPECT_EQ(s.at(startup::Milestone::WindowShown), first);
    EXPECT_FALSE(s.at(startup::Milestone::FirstFrame));
}

TEST(Crash, DialogText) {
    EXPECT_EQ(
        crash_dialog_text("X has crashed.\n\nboom", std::nullopt),
        "X has crashed.\n\nboom\n\nPlease report this, with the log, so that we can fix it. Thank you!\nPressing Yes "
        "will open the bug tracker in a browser window.");
    EXPECT_NE(crash_dialog_text("t", fs::path("/l/pennon.log")).find("\n\nThe log is in:\n/l/pennon.log\n\nPlease"),
              std::string::npos);
    EXPECT_TRUE(crash::version().starts_with("8.1.0 ("));
    EXPECT_EQ(crash::version().size(), std::string("8.1.0 (123456789)").size());
    EXPECT_NE(crash::system().find(" MB of memory, CPU "), std::string::npos);
}

TEST(EngineCache, VersionMark) {
    TempFolder cache;
    auto mark = cache.path / "engine-version";
    auto first = check_engine_cache(cache.path, "8.1.0 (abc)");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->line(), "Cleared the engine cache for a new version (unknown -> 8.1.0 (abc)): nothing was there");
    EXPECT_EQ(read_file(mark), "8.1.0 (abc)");

    std::ofstream(mark) << "  8.1.0 (abc)\n";
    EXPECT_FALSE(check_engine_cache(cache.path, "8.1.0 (abc)"));

    fs::create_directories(cache.path / "pipelines" / "x");
    auto newer = check_engine_cache(cache.path, "8.2.0 (def)");
    ASSERT_TRUE(newer);
    EXPECT_EQ(newer->line(), "Cleared the engine cache for a new version (8.1.0 (abc) -> 8.2.0 (def)): pipelines");
    EXPECT_FALSE(fs::exists(cache.path / "pipelines"));

    // A mark that can't be written: the removal is named, then the failure.
    fs::create_directories(cache.path / "pipelines");
    fs::remove(mark);
    fs::create_directory(mark);
    auto failed = check_engine_cache(cache.path, "8.3.0 (fed)");
    ASSERT_TRUE(failed);
    EXPECT_TRUE(
        failed->line().starts_with("Cleared the engine cache for a new version (unknown -> 8.3.0 (fed)): pipelines; "
                                   "couldn't remove engine-version: "))
        << failed->line();
}

TEST(ReportHooks, GameIds) {
    ::unsetenv("PENNON_LAUNCHER_GAME");
    const std::pair<const char*, const char*> cases[] = {
        {"https://a.B.c/x.swf", "b"},
        {"https://Single/x.swf", "single"},
        {"https://games.orvex.com/x.swf", "games"},
        {"file:///x.swf", "unknown"},
    };
    for (auto [url, id] : cases) EXPECT_EQ(reports::game_id(*pennon_url::Url::parse(url)), id) << url;
    EXPECT_EQ(reports::game_id(std::nullopt), "unknown");
    ::setenv("PENNON_LAUNCHER_GAME", "My-Game_2!", 1);
    EXPECT_EQ(reports::game_id(std::nullopt), "my-game_2");
    ::setenv("PENNON_LAUNCHER_GAME", "!!!", 1);
    EXPECT_EQ(reports::game_id(*pennon_url::Url::parse("https://x.y.z/")), "y");
    ::unsetenv("PENNON_LAUNCHER_GAME");
    EXPECT_EQ(reports::to_tenth(59.96), 60.0);
    EXPECT_EQ(reports::to_tenth(16.65), 16.7);
    EXPECT_EQ(reports::to_tenth(0.04), 0.0);
}

TEST(ReportHooks, ChangeTheCurrentRecord) {
    TempFolder home;
    ::setenv("XDG_DATA_HOME", home.path.c_str(), 1);
    auto folder = *pennon_reports::folder();
    pennon_reports::Report report;
    report.game = "g";
    report.graphics = pennon_reports::Graphics{};
    report.graphics->api_tried = {"vulkan"};
    report.gpus = {{"old", "0x1002", "0x73bf", "d", "vulkan", 512, 8192},
                   {"other", "0x8086", "0x1234", "", "gl", {}, {}}};
    pennon_reports::session::begin_run(folder, report, std::nullopt);

    reports::note("a");
    reports::note("b");
    reports::note("a");
    reports::note(std::string(600, 'x'));
    for (int i = 0; i < 10; ++i)
        reports::graphics_replaced({"new", 0x1002, 0x73bf, " mesa ", "23 ", reports::BackendKind::Vulkan}, i == 9);
    reports::socket_ended("Game socket to a ended");
    reports::performance({59.96, 16.65, 33.34, "high", std::pair{4u, std::optional<std::uint64_t>(256)},
                          reports::Summary::Split{0, 12, 0.96f}});
    reports::wait_for_hook_threads();

    auto record = pennon_reports::session::record_from_json(
        read_file(folder / "sessions" / (std::to_string(::getpid()) + ".json")));
    ASSERT_TRUE(record);
    const auto& r = record->report;
    EXPECT_EQ(r.crash->message->size(), 500u);
    EXPECT_TRUE(r.crash->message->starts_with("a; b; xxx"));
    std::vector<std::string> tried = r.graphics->api_tried;
    ASSERT_EQ(tried.size(), 9u);
    EXPECT_EQ(tried.front(), "vulkan");
    EXPECT_EQ(tried.back(), "replaced:software");
    EXPECT_EQ(r.graphics->api_used, "vulkan");
    ASSERT_EQ(r.gpus.size(), 2u);
    EXPECT_EQ(r.gpus[0].name, "new");
    EXPECT_EQ(r.gpus[0].driver, "mesa  23");
    EXPECT_EQ(r.gpus[0].vram_mb, 8192u);
    EXPECT_EQ(r.gpus[0].memory_budget_mb, 256u);
    EXPECT_EQ(r.gpus[1].api, "");
    EXPECT_EQ(r.state->socket_end, "Game socket to a ended");
    EXPECT_EQ(r.performance->frame_ms_median, 16.7);
    EXPECT_EQ(r.performance->game_fps, 60.0);
    EXPECT_EQ(r.graphics->frames_on, "gpu");
    EXPECT_EQ(r.graphics->drawing_scale, 1.0);
    EXPECT_EQ(r.graphics->msaa, 4u);
    pennon_reports::session::end_run(folder);
    ::unsetenv("XDG_DATA_HOME");
}

TEST(ReportHooks, DisplayOfTheScreenRoundsItsSizeAndRefreshAndTakesTheHdrCell) {
    struct Case {
        reports::ShownScreen screen;
        std::uint8_t hdr;
        pennon_reports::Display want;
    };
    const Case cases[] = {
        {{1280, 1024, 1.0, std::nullopt, {800, 724}},
         0,
         {1280, 1024, 1.0, std::nullopt, std::nullopt, std::pair{800u, 724u}}},
        {{1440, 900, 2.0, 59940, {1, 1}}, 1, {2880, 1800, 2.0, 60u, false, std::pair{1u, 1u}}},
        {{1000.25, 333.5, 1.5, 120000, {0, 0}}, 2, {1500, 500, 1.5, 120u, true, std::pair{0u, 0u}}},
        {{1e10, 10, 1.0, 4294967295u, {7, 8}}, 0, {4294967295u, 10, 1.0, 4294967u, std::nullopt, std::pair{7u, 8u}}},
    };
    for (const auto& c : cases) EXPECT_EQ(reports::display_of(c.screen, c.hdr), c.want) << c.screen.mode_width;
}

TEST(ReportHooks, TheShownWindowSetsTheDisplaySectionAndTheReportsResolution) {
    TempFolder home;
    ::setenv("XDG_DATA_HOME", home.path.c_str(), 1);
    auto folder = *pennon_reports::folder();
    pennon_reports::session::begin_run(folder, pennon_reports::Report{}, std::nullopt);
    auto report = [&] {
        return pennon_reports::session::record_from_json(
                   read_file(folder / "sessions" / (std::to_string(::getpid()) + ".json")))
            ->report;
    };
    // Before the window shows, a report asked for changes no display.
    reports::window_size_now({10, 10});
    EXPECT_FALSE(report().display);

    reports::window_shown({1280, 1024, 1.0, std::nullopt, {800, 724}});
    auto r = report();
    ASSERT_TRUE(r.display);
    EXPECT_EQ(r.display->window, (std::pair{800u, 724u}));
    pennon_reports::ManualParts parts;
    EXPECT_EQ(pennon_reports::reportnow::payload(r, parts, "id").resolution, "800x724");
    const auto lines = pennon_reports::reportnow::long_lines(r, false);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Display 1280x1024 scale 1"), lines.end());

    // At a report the window's size then.
    reports::window_size_now({640, 500});
    r = report();
    EXPECT_EQ(r.display->width, 1280u);
    EXPECT_EQ(pennon_reports::reportnow::payload(r, parts, "id").resolution, "640x500");
    pennon_reports::session::end_run(folder);
    ::unsetenv("XDG_DATA_HOME");
}

TEST(OpenH264, PreloadedOnceAndShared) {
    auto folder = std::filesystem::path("/nonexistent-pennon-video");
    openh264::preload(folder);
    EXPECT_TRUE(openh264::preload_started());
    const auto& first = openh264::get(folder);
    ASSERT_TRUE(first) << first.error().message();
    EXPECT_GE(first->version().major, 2u);
    // Loaded: a later preload starts nothing, and every caller shares the outcome.
    openh264::preload(folder);
    EXPECT_EQ(&openh264::get(folder), &first);
}

}  // namespace
}  // namespace pennon_desktop::process_services_test
