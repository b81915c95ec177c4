/*
 * Passes events straight to the launcher's event handler and checks what it does to the window,
 * the tray, the page and the settings. The loop is created but never run; the tests read from it
 * only whether it was told to exit. The fake view and tray and the replaced functions for playing,
 * closing and clearing report back to the fixture, mostly through one shared record. The count of
 * running games is a global, so it is set to zero before and after each test. Settings and the log
 * go to a temporary home.
 */
#include "desktop/launcher/entry/handler.hpp"

#include "desktop/launcher/tests/scoped_env.hpp"
#include "testlib/files/temp_folder.hpp"

#include <gtest/gtest.h>

namespace pennon_launcher::handler_test {
namespace {

using namespace std::chrono_literals;

// Scripts sent to the page are kept apart from the other calls, so a test can look at the last
// script without regard to window or tray calls made after it.
struct Seen {
    std::vector<std::string> scripts;
    std::vector<std::string> calls;
};

class FakeView final : public parts::View {
public:
    explicit FakeView(Seen& seen) : seen_(seen) {}
    std::string title() const override { return "Launcher"; }
    void show() override { seen_.calls.push_back("show"); }
    void hide() override { seen_.calls.push_back("hide"); }
    void run_script(const std::string& script) override { seen_.scripts.push_back(script); }
    void clear_browsing_data() override { seen_.calls.push_back("clear browsing data"); }
    // The fake play function expects this same text, which shows that the cookie gets from the
    // view to the start of a game.
    std::optional<std::string> access_cookie(const std::string&) override { return "c=1"; }
    _GtkWindow* gtk_window() override { return nullptr; }

private:
    Seen& seen_;
};

class FakeTray final : public parts::Tray {
public:
    explicit FakeTray(Seen& seen) : seen_(seen) {}
    void set_games(const std::vector<std::pair<std::string, std::string>>& games) override {
        // The number alone is recorded, which is enough to see that a new tray was given the last
        // list.
        seen_.calls.push_back("tray games " + std::to_string(games.size()));
    }
    void set_smooth_motion(bool on) override { seen_.calls.push_back(on ? "tray smooth on" : "tray smooth off"); }

private:
    Seen& seen_;
};

struct Handler : ::testing::Test {
    testlib::TempFolder home{"launcher-handler"};
    launcher_tests::ScopedEnv env;
    // Declared before state and handler, through which the fakes hold a reference to it. Members
    // are destroyed in reverse order, so the record outlives them.
    Seen seen;
    // Optional because these can only be built in SetUp, once the environment points to the
    // temporary home, and in this order, since each is made from the ones before it.
    std::optional<LauncherLoop> loop;
    std::optional<LauncherState> state;
    std::optional<LauncherHandler> handler;
    // play_starts is read at each play, so a test can change it after SetUp. tray_works is read
    // when a tray is made, so it has to be set before that.
    bool tray_works = true, play_starts = true;
    std::vector<std::uint64_t> played;

    void SetUp() override {
        env.set("HOME", home.path.string())
            .set("XDG_CACHE_HOME", (home.path / "cache").string())
            .set("XDG_CONFIG_HOME", (home.path / "config").string());
        players::UNREPORTED = 0;
        loop.emplace();
        state.emplace(loop->proxy());
        state->view = std::make_unique<FakeView>(seen);
        HandlerParts fakes;
        fakes.tray_icon = [this](LauncherProxy) -> std::unique_ptr<parts::Tray> {
            seen.calls.push_back("new tray");
            // Null stands for a desktop on which no tray icon could be made.
            if (!tray_works) return nullptr;
            return std::make_unique<FakeTray>(seen);
        };
        fakes.play = [this](const Game&, std::optional<std::string> cookie, bool after_sign_in, const Player&,
                            LauncherProxy, parts::StartRecord record) {
            EXPECT_EQ(cookie, "c=1");
            EXPECT_FALSE(after_sign_in);
            played.push_back(record.id);
            return play_starts;
        };
        fakes.close_all = [this] { seen.calls.push_back("close all"); };
        fakes.clear_player_cache = [this](LauncherProxy) { seen.calls.push_back("clear player cache"); };
        handler.emplace(*state, *loop, std::move(fakes));
        // The first turn is handled here, so its calls are already in the record when a test
        // begins. That is why tests look at the last entry or clear the list first.
        handler->handle(LauncherLoop::Started{});
    }
    void TearDown() override { players::UNREPORTED = 0; }
    void send(LauncherEvent e) { handler->handle(LauncherLoop::Call(std::move(e))); }
    std::string log_text() const { return testlib::read_file(home.path / "cache" / "pennon" / "log" / "launcher.log"); }
    static LauncherEvent play(const std::string& url, std::optional<std::string> name = std::nullopt) {
        return LauncherEvent::Play{Game{url, std::move(name), std::nullopt}};
    }
};

TEST_F(Handler, ASecondPlayWhileStartingIsIgnoredUntilTheStartEnds) {
    send(play("http://127.0.0.1:8123/game/a", "Game \"A\""));
    send(play("http://127.0.0.1:8123/game/a", "Game \"A\""));
    // The second play starts nothing, so there is one id, yet the page is told again: two scripts
    // for two plays.
    EXPECT_EQ(played, std::vector<std::uint64_t>{1});
    // The name's own quotes have to arrive escaped, or they would end the JavaScript string early.
    const std::string on = R"(window.pennonStarting?.("http://127.0.0.1:8123/game/a", "Game \"A\"", true))";
    EXPECT_EQ(seen.scripts, (std::vector<std::string>{on, on}));
    EXPECT_NE(log_text().find("Play ignored: 127.0.0.1 is already starting"), std::string::npos);
    // The id is the one handed to play in its record. Once it has ended, the same address can
    // start again, with 2 as the next id.
    send(LauncherEvent::StartingEnded{1});
    EXPECT_EQ(seen.scripts.back(), R"(window.pennonStarting?.("http://127.0.0.1:8123/game/a", null, false))");
    send(play("http://127.0.0.1:8123/game/a"));
    EXPECT_EQ(played, (std::vector<std::uint64_t>{1, 2}));
}

TEST_F(Handler, APlayThatDoesNotStartEndsItsNoteAtOnce) {
    play_starts = false;
    send(play("http://h/g", "G"));
    // The page gets just the ending, without a script that announces the start first, and no entry
    // stays behind that would hold up the next play.
    EXPECT_EQ(seen.scripts, std::vector<std::string>{R"(window.pennonStarting?.("http://h/g", null, false))"});
    EXPECT_TRUE(state->starting.entries().empty());
}

TEST_F(Handler, TheNoteEndsAtTheThirtySecondDeadlineWithTheNextEvent) {
    // Time moves only through advance(), so the deadline is met without waiting: nothing happens
    // at 29 s, and one more second makes exactly 30, which already counts as over. The Games
    // events matter only as a reason for the handler to look at its starts.
    pennon_platform::ManualClock clock;
    send(play("http://h/g"));
    clock.advance(29s);
    send(LauncherEvent::Games{});
    EXPECT_EQ(seen.scripts.size(), 1u);
    clock.advance(1s);
    send(LauncherEvent::Games{});
    EXPECT_EQ(seen.scripts.back(), R"(window.pennonStarting?.("http://h/g", null, false))");
    EXPECT_TRUE(state->starting.entries().empty());
}

TEST_F(Handler, ClosingTheWindow) {
    // Closing hides the window if the setting is on and a tray exists. In the third row the tray
    // is missing, so the launcher quits, as there would be no icon to bring the window back. In
    // the last row a running game keeps it alive without a tray, lingering.
    struct Case {
        bool exit_to_tray, tray;
        std::uint64_t games;
        bool quits, lingers;
    } cases[] = {
        {false, true, 0, true, false},
        {true, true, 0, false, false},
        {true, false, 0, true, false},
        {false, true, 1, false, true},
    };
    for (const auto& c : cases) {
        tray_works = c.tray;
        // gtest has already run this once; the second run makes a new loop and state and reads
        // tray_works again. It also zeroes the count of games, so the row's count has to be set
        // after it.
        SetUp();
        state->exit_to_tray = c.exit_to_tray;
        players::UNREPORTED = c.games;
        handler->close_requested();
        EXPECT_EQ(loop->exiting(), c.quits) << c.exit_to_tray << c.tray << c.games;
        EXPECT_EQ(state->lingering, c.lingers);
        if (!c.quits) {
            EXPECT_EQ(seen.calls.back(), "hide");
        }
        if (c.lingers) {
            EXPECT_FALSE(state->tray);
        }
        // Emptied in place, since the fakes refer to this object.
        seen = {};
    }
}

TEST_F(Handler, ALingeringLauncherQuitsWithItsLastGameUnlessShownAgain) {
    // The list outlives the tray that got it: lingering drops the tray, and the new one made by
    // Show gets these two games again.
    send(LauncherEvent::Games{{{"a", "A"}, {"b", "B"}}});
    players::UNREPORTED = 2;
    handler->close_requested();
    ASSERT_TRUE(state->lingering);
    EXPECT_NE(log_text().find("Window closed; staying until the running games end"), std::string::npos);
    // The count goes from 2 to 1, so the launcher lingers on.
    send(LauncherEvent::PlayerEnded{});
    EXPECT_FALSE(loop->exiting());
    seen.calls.clear();
    // A second start's "show": a new tray with the last games, the window back.
    send(LauncherEvent::Show{});
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"new tray", "tray games 2", "show"}));
    EXPECT_FALSE(state->lingering);
    // The count reaches 0, but Show has ended the lingering, so the end of the last game no longer
    // quits the launcher.
    send(LauncherEvent::PlayerEnded{});
    EXPECT_FALSE(loop->exiting());
    EXPECT_EQ(players::UNREPORTED.load(), 0u);
    // Never below zero.
    send(LauncherEvent::PlayerEnded{});
    EXPECT_EQ(players::UNREPORTED.load(), 0u);

    // Closed once more with one game left, the launcher lingers anew, and this time the game's end
    // does quit it.
    players::UNREPORTED = 1;
    handler->close_requested();
    send(LauncherEvent::PlayerEnded{});
    EXPECT_TRUE(loop->exiting());
    EXPECT_NE(log_text().find("The last game ended; quitting"), std::string::npos);
}

TEST_F(Handler, OpenReportWhileLingeringShowsTheWindowBeforeTheForm) {
    players::UNREPORTED = 1;
    handler->close_requested();
    seen.calls.clear();
    // The quote inside the text checks the escaping once more, as the text becomes a string in the
    // script.
    send(LauncherEvent::OpenReport{"ab\"c"});
    EXPECT_EQ(seen.calls.back(), "show");
    EXPECT_EQ(seen.scripts.back(), R"(window.pennonReport?.("ab\"c"))");
}

TEST_F(Handler, PageFunctionsAndLines) {
    send(LauncherEvent::PlayKey{"k\n1"});
    EXPECT_EQ(seen.scripts.back(), R"(window.interop?.launchGame("k\n1"))");
    // This text is JSON already and goes into the script as it is; the key above is put in quotes,
    // with its newline escaped.
    send(LauncherEvent::ReportDone{R"({"ok":true})"});
    EXPECT_EQ(seen.scripts.back(), R"(window.pennonReportDone?.({"ok":true}))");
    // A notice may have several lines, but the log entry ends after the first, which keeps it to
    // one line.
    send(LauncherEvent::ShowNotice{"First line\nsecond line"});
    std::string log = log_text();
    EXPECT_NE(log.find("] Notice: First line\n"), std::string::npos) << log;
    send(LauncherEvent::Clear{});
    EXPECT_EQ(std::vector<std::string>(seen.calls.end() - 2, seen.calls.end()),
              (std::vector<std::string>{"clear browsing data", "clear player cache"}));
    // Without a sign-in window nothing happens.
    auto scripts = seen.scripts.size();
    // Compared by count, because the last script would look the same if nothing or the same script
    // had been sent.
    send(LauncherEvent::SignedIn{});
    EXPECT_EQ(seen.scripts.size(), scripts);
    send(LauncherEvent::Quit{});
    EXPECT_EQ(seen.calls.back(), "close all");
    EXPECT_TRUE(loop->exiting());
}

TEST_F(Handler, SettingsAreSavedAndThePageToldWhatIsSaved) {
    send(LauncherEvent::SmoothMotion{true});
    EXPECT_EQ(seen.scripts.back(), "window.pennonSmoothMotion?.(true)");
    EXPECT_EQ(seen.calls.back(), "tray smooth on");
    EXPECT_EQ(testlib::read_file(home.path / "config" / "pennon" / "preferences.toml"), "frame_interpolation = true\n");
    // An absent value reaches the page as false, not as null.
    send(LauncherEvent::AutoScale{std::nullopt});
    EXPECT_EQ(seen.scripts.back(), "window.pennonAutoScale?.(false)");
    send(LauncherEvent::ExitToTray{true});
    EXPECT_TRUE(state->exit_to_tray);
    EXPECT_EQ(seen.scripts.back(), "window.pennonExitToTray?.(true)");

    // A file that isn't TOML: nothing saved, the page shows what is.
    std::ofstream(home.path / "config" / "pennon" / "preferences.toml") << "not = = toml\n";
    // The file can't be parsed, so the change is refused: the state stays true, and the page is
    // told true, not the false it asked for.
    send(LauncherEvent::ExitToTray{false});
    EXPECT_TRUE(state->exit_to_tray);
    EXPECT_EQ(seen.scripts.back(), "window.pennonExitToTray?.(true)");
    // This setting was not saved before, so the page hears false although true was asked for.
    send(LauncherEvent::SofterEdges{true});
    EXPECT_EQ(seen.scripts.back(), "window.pennonSofterEdges?.(false)");
}

}  // namespace
}  // namespace pennon_launcher::handler_test
