// Game processes followed from start to end, with a stand-in player.
#include "desktop/launcher/players/registers.hpp"
#include "desktop/launcher/start/page_access.hpp"
#include "desktop/launcher/start/play.hpp"
#include "desktop/launcher/tests/event_record.hpp"
#include "desktop/launcher/tests/fake_player.hpp"
#include "desktop/launcher/tests/scoped_env.hpp"

#include "platform/clock.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace pennon_launcher::watcher_test {
namespace {

struct WatcherFixture : testing::Test {
    testlib::TempFolder dir{"launcher-watch"};
    launcher_tests::ScopedEnv env;
    std::filesystem::path out = dir.path / "out";
    Player player{{"--no-gui"}, launcher_tests::write_fake_player(dir.path)};

    WatcherFixture() {
        std::filesystem::create_directories(out);
        env.set("XDG_RUNTIME_DIR", (dir.path / "run").string())
            .set("XDG_CACHE_HOME", (dir.path / "cache").string())
            .set("XDG_DATA_HOME", (dir.path / "data").string())
            .set("FAKE_PLAYER_OUT", out.string());
        players::UNREPORTED = 0;
    }

    void start(LauncherProxy proxy, std::uint64_t id) {
        PageMovies movies = movie_alone(*pennon_url::Url::parse("http://127.0.0.1/zorg.swf"));
        start_player(Game{"http://127.0.0.1/zorg.swf", std::string("Zorg"), std::nullopt}, movies, std::nullopt, player,
                     proxy, StartRecord{id, std::chrono::system_clock::now()});
    }

    std::vector<std::string> run_one(const std::string& mode) {
        env.set("FAKE_PLAYER_MODE", mode);
        return launcher_tests::record_events([&](LauncherProxy p) { start(p, 3); },
                                             [](const auto& e) { return !e.empty() && e.back() == "PlayerEnded"; });
    }

    std::string log_text() { return testlib::read_file(dir.path / "cache" / "pennon" / "log" / "launcher.log"); }
};

TEST_F(WatcherFixture, HowAGameEndedDecidesTheMessage) {
    struct Case {
        const char* mode;
        std::vector<std::string> events;
        bool ended_before_window;
    } cases[] = {
        {"show", {"StartingEnded 3", "PlayerEnded"}, false},
        {"exit 1", {"StartingEnded 3", "ShowNotice Zorg closed while starting (exit status: 1).", "PlayerEnded"}, true},
        {"exit 70", {"StartingEnded 3", "PlayerEnded"}, true},
        {"exit 0",
         {"StartingEnded 3", "ShowNotice Zorg closed before its window opened. Please try again.", "PlayerEnded"},
         true},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(dir.path / "cache");
        EXPECT_EQ(run_one(c.mode), c.events) << c.mode;
        bool logged = log_text().find("The player ended before its window showed") != std::string::npos;
        EXPECT_EQ(logged, c.ended_before_window) << c.mode;
        EXPECT_TRUE(players::RUNNING.list.empty());
    }
    EXPECT_EQ(players::UNREPORTED.load(), 4u) << "raised per start, lowered only by the event loop";
    EXPECT_TRUE(std::filesystem::is_empty(dir.path / "run" / "pennon-launcher" / "starting"));
}

// A window that never shows: the 30-second log line, the 45-second notice;
// then Quit closes it and its end brings no further message.
TEST_F(WatcherFixture, SlowWindowThenQuit) {
    pennon_platform::ManualClock clock;
    env.set("FAKE_PLAYER_MODE", std::string("hide"));
    auto events = launcher_tests::record_events(
        [&](LauncherProxy p) {
            start(p, 5);
            clock.advance(std::chrono::seconds(46));
        },
        [](const auto& e) { return !e.empty() && e.back() == "PlayerEnded"; },
        [](const std::string& e) {
            if (e.starts_with("ShowNotice")) players::close_all();
        });
    EXPECT_EQ(events, (std::vector<std::string>{"StartingEnded 5",
                                                "ShowNotice Zorg is taking a long time to open. If no window appears, "
                                                "close it in your system's task list and try again.",
                                                "PlayerEnded"}));
    std::string log = log_text();
    EXPECT_NE(log.find("The player's window hasn't shown after 30 s; its process still runs"), std::string::npos);
    EXPECT_NE(log.find("Quit: closing 1 running game(s)"), std::string::npos);
    EXPECT_NE(log.find("Quit: the games closed"), std::string::npos);
    EXPECT_EQ(log.find("closed while starting"), std::string::npos);
}

TEST_F(WatcherFixture, QuitWithTwoGamesThatEndOnTerminate) {
    env.set("FAKE_PLAYER_MODE", std::string("stay"));
    int started = 0;
    auto events = launcher_tests::record_events(
        [&](LauncherProxy p) {
            start(p, 1);
            start(p, 2);
        },
        [](const auto& e) { return std::count(e.begin(), e.end(), "PlayerEnded") == 2; },
        [&](const std::string& e) {
            // Both windows showed: the launcher quits.
            if (e.starts_with("StartingEnded") && ++started == 2) players::close_all();
        });
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (std::vector<std::string>{"PlayerEnded", "PlayerEnded", "StartingEnded 1", "StartingEnded 2"}));
    std::string log = log_text();
    auto closing = log.find("Quit: closing 2 running game(s)");
    ASSERT_NE(closing, std::string::npos);
    EXPECT_NE(log.find("Quit: the games closed", closing), std::string::npos);
    EXPECT_EQ(log.find("which didn't close"), std::string::npos);
    EXPECT_TRUE(players::RUNNING.list.empty());
    EXPECT_EQ(players::lower_unreported(), 1u);
}

TEST(ExitStatusText, CodesAndSignals) {
    EXPECT_EQ(players::exit_status_text({1, std::nullopt, false}), "exit status: 1");
    EXPECT_EQ(players::exit_status_text({std::nullopt, 15, false}), "signal: 15 (SIGTERM)");
    EXPECT_EQ(players::exit_status_text({std::nullopt, 11, true}), "signal: 11 (SIGSEGV) (core dumped)");
}

}  // namespace
}  // namespace pennon_launcher::watcher_test
