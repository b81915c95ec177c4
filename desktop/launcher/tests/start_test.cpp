// Game starts against pages served on loopback, with a stand-in player.
#include "desktop/launcher/players/registers.hpp"
#include "desktop/launcher/start/play.hpp"
#include "desktop/launcher/tests/event_record.hpp"
#include "desktop/launcher/tests/fake_player.hpp"
#include "desktop/launcher/tests/loopback_http.hpp"
#include "desktop/launcher/tests/scoped_env.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace pennon_launcher::start_test {
namespace {

using launcher_tests::LoopbackHttp;
using launcher_tests::SeenRequest;

struct StartFixture : testing::Test {
    testlib::TempFolder dir{"launcher-start"};
    launcher_tests::ScopedEnv env;
    std::filesystem::path out = dir.path / "out";
    std::filesystem::path program = launcher_tests::write_fake_player(dir.path);

    StartFixture() {
        std::filesystem::create_directories(out);
        env.set("XDG_RUNTIME_DIR", (dir.path / "run").string())
            .set("XDG_CACHE_HOME", (dir.path / "cache").string())
            .set("FAKE_PLAYER_OUT", out.string())
            .set("FAKE_PLAYER_MODE", std::string("show"))
            .set("ORVEX_WEBKIT_BUNDLE", std::nullopt)
            .set("http_proxy", std::nullopt)
            .set("https_proxy", std::nullopt);
    }

    // Plays the game and keeps the events until PlayerEnded or a notice.
    std::vector<std::string> play_and_wait(const Game& game, std::optional<std::string> cookie,
                                           bool after_sign_in = false,
                                           std::optional<std::filesystem::path> with = std::nullopt) {
        Player player{{"--no-gui"}, with ? with : std::optional(program)};
        return launcher_tests::record_events(
            [&](LauncherProxy proxy) {
                bool going = parts::play(game, cookie, after_sign_in, player, proxy,
                                         StartRecord{7, std::chrono::system_clock::now()});
                if (!going) proxy.send(LauncherEvent::Show{});
            },
            [](const std::vector<std::string>& e) {
                return std::any_of(e.begin(), e.end(), [](const std::string& s) {
                    return s == "PlayerEnded" || s == "Show" || s.starts_with("ShowNotice") ||
                           s.starts_with("OpenSignIn");
                });
            });
    }

    std::string log_text() { return testlib::read_file(dir.path / "cache" / "pennon" / "log" / "launcher.log"); }
};

// The page's first movie plays; the cookie reaches the game's host only (not
// the host a redirect leads to) and the player only through its environment.
TEST_F(StartFixture, PageMovieStartsThePlayerWithItsCommandAndEnvironment) {
    LoopbackHttp other([](const SeenRequest&) {
        return LoopbackHttp::reply("200 OK", "Content-Type: text/html; charset=utf-8\r\n",
                                   "<title>Zorg - Play</title><object><param name=movie value='zorg.swf?lvl=2'>"
                                   "<param name=flashvars value='hi=there'></object><embed src=chat.swf name=Chat>");
    });
    LoopbackHttp site([&](const SeenRequest& r) {
        if (r.method == "HEAD") return LoopbackHttp::reply("200 OK", "", "");
        return LoopbackHttp::reply("302 Found", "Location: " + other.url("/games/zorg.html") + "\r\n", "");
    });
    Game game{site.url("/zorg"), std::nullopt, std::string("zg")};
    auto events = play_and_wait(game, std::string("CF_Authorization=secret"));
    EXPECT_EQ(events, (std::vector<std::string>{"StartingEnded 7", "PlayerEnded"}));

    auto args = launcher_tests::lines_of(launcher_tests::only_run(out, ".args"));
    std::string base = other.url("/games/");
    EXPECT_EQ(args, (std::vector<std::string>{base + "zorg.swf?lvl=2", "--tcp-connections", "allow",
                                              "--title=Zorg - Play", "--companion=" + base + "chat.swf",
                                              "--companion-name=Chat", "-Plvl=2", "-Phi=there", "--no-gui"}));
    auto env_lines = launcher_tests::lines_of(launcher_tests::only_run(out, ".env"));
    auto has = [&](const std::string& line) {
        return std::find(env_lines.begin(), env_lines.end(), line) != env_lines.end();
    };
    EXPECT_TRUE(has("PENNON_LAUNCHER_COOKIE=CF_Authorization=secret; Path=/"));
    EXPECT_TRUE(has("PENNON_LAUNCHER_GAME=zg"));
    EXPECT_TRUE(has("PENNON_APP_ID=com.orvex.GamesLauncher"));

    auto seen_site = site.seen();
    ASSERT_EQ(seen_site.size(), 2u);
    for (const auto& r : seen_site) EXPECT_EQ(r.cookie, "CF_Authorization=secret") << r.method;
    auto seen_other = other.seen();
    ASSERT_EQ(seen_other.size(), 1u);
    EXPECT_EQ(seen_other[0].cookie, "") << "the cookie left with the redirect";
    EXPECT_EQ(log_text().find("secret"), std::string::npos);
    // The player removed its marker; the watcher leaves none behind either.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path / "run" / "pennon-launcher" / "starting"));
}

TEST_F(StartFixture, PageAnswersThatEndInANotice) {
    struct Case {
        std::string status, type, body, notice;
    } cases[] = {
        {"200 OK", "text/html", "<p>no movie here</p>", "Couldn't find the game on its page."},
        {"404 Not Found", "text/html", "", "127.0.0.1 answered 404 Not Found."},
        {"200 OK", "application/octet-stream", "", "Couldn't find the game on its page."},
    };
    for (const Case& c : cases) {
        LoopbackHttp site([&](const SeenRequest&) {
            return LoopbackHttp::reply(c.status, "Content-Type: " + c.type + "\r\n", c.body);
        });
        auto events = play_and_wait(Game{site.url("/page"), std::string("Zorg"), std::nullopt}, std::nullopt);
        EXPECT_EQ(events, (std::vector<std::string>{"StartingEnded 7", "ShowNotice " + c.notice})) << c.status;
    }
    auto events = play_and_wait(Game{"http://127.0.0.1:1/page", std::nullopt, std::nullopt}, std::nullopt);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[1].starts_with("ShowNotice Couldn't reach 127.0.0.1: ")) << events[1];
}

TEST_F(StartFixture, AccessGateAsksForSignInOnceOnly) {
    LoopbackHttp site([](const SeenRequest& r) {
        if (r.method == "HEAD")
            return LoopbackHttp::reply("302 Found", "Location: /cdn-cgi/access/login/x?r=1\r\n", "");
        return LoopbackHttp::reply("200 OK", "Content-Type: text/html\r\n", "<embed src=a.swf>");
    });
    Game game{site.url("/g.swf"), std::nullopt, std::nullopt};
    EXPECT_EQ(play_and_wait(game, std::nullopt),
              (std::vector<std::string>{"StartingEnded 7", "OpenSignIn " + site.url("/cdn-cgi/access/login/x?r=1")}));
    EXPECT_EQ(play_and_wait(game, std::nullopt, true),
              (std::vector<std::string>{"StartingEnded 7", "ShowNotice Couldn't sign in to 127.0.0.1."}));
    // A movie address needs no page: only the two access checks came.
    for (const auto& r : site.seen()) EXPECT_EQ(r.method, "HEAD");
}

TEST_F(StartFixture, AddressesThatStartNothing) {
    EXPECT_EQ(play_and_wait(Game{"not a url", std::nullopt, std::nullopt}, std::nullopt),
              (std::vector<std::string>{"ShowNotice Couldn't open the game: its address isn't valid."}));
    EXPECT_EQ(play_and_wait(Game{"ftp://127.0.0.1/a.swf", std::nullopt, std::nullopt}, std::nullopt),
              (std::vector<std::string>{"Show"}));
    std::string log = log_text();
    EXPECT_NE(log.find("Play: the game's address couldn't be read; nothing started"), std::string::npos);
    EXPECT_NE(log.find("Play: \"ftp\" isn't a web address; opened outside, no player started"), std::string::npos);
}

TEST_F(StartFixture, PlayerProgramMissing) {
    LoopbackHttp site([](const SeenRequest&) { return LoopbackHttp::reply("200 OK", "", ""); });
    Game game{site.url("/g.swf"), std::nullopt, std::nullopt};
    auto gone = dir.path / "moved" / "pennon";
    auto events = play_and_wait(game, std::nullopt, false, gone);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], "ShowNotice Couldn't start The Fraymark Engine: its file, " + gone.string() +
                             ", isn't there any more. It was moved or deleted, maybe by an antivirus, or the launcher "
                             "was run from inside a zip. Extract the whole zip to a folder, put the launcher back on "
                             "the antivirus's allowed list, and start it again.");
    EXPECT_NE(log_text().find("Couldn't start the player " + gone.string() +
                              ": No such file or directory (the file exists: false, its folder exists: false)"),
              std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path / "run" / "pennon-launcher" / "starting")) << "marker removed";
}

}  // namespace
}  // namespace pennon_launcher::start_test
