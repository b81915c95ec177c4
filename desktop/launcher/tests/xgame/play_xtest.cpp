// The real player started as Play starts it (the page's movies found, the
// command and environment built, the watcher following it), its movie
// served over loopback HTTP; its command line and environment are read from
// /proc, and its starting note ends when its window shows its first picture.
#include "desktop/launcher/entry/parts.hpp"
#include "desktop/launcher/players/registers.hpp"
#include "desktop/launcher/start/page_access.hpp"
#include "desktop/launcher/start/play.hpp"
#include "desktop/launcher/tests/event_record.hpp"
#include "desktop/launcher/tests/loopback_http.hpp"
#include "desktop/launcher/tests/scoped_env.hpp"

#include "testlib/files/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace pennon_launcher::play_xtest {
namespace {

// Splits the form /proc uses for command lines and environments, where a NUL ends each string.
// "a\0\0b\0" gives "a", "" and "b": empty strings in between are kept, so an empty argument would
// show up in the comparison.
std::vector<std::string> nul_separated(const std::string& bytes) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\0', start);
        // The last string may lack its NUL; it then runs to the end of the bytes.
        if (end == std::string::npos) end = bytes.size();
        out.push_back(bytes.substr(start, end - start));
        // After a closing NUL this equals the size and the loop ends, so no empty string is added
        // at the end.
        start = end + 1;
    }
    return out;
}

TEST(PlayRealPlayer, CommandLineEnvironmentAndTheWindowEndingTheNote) {
    testlib::TempFolder dir{"launcher-play"};
    // The XDG folders all lie under the temporary folder, which is why the launcher's log can be
    // read from its "cache" folder at the end.
    launcher_tests::ScopedEnv env;
    env.set("XDG_RUNTIME_DIR", (dir.path / "run").string())
        .set("XDG_CACHE_HOME", (dir.path / "cache").string())
        .set("XDG_CONFIG_HOME", (dir.path / "config").string())
        .set("XDG_DATA_HOME", (dir.path / "data").string())
        .set("HOME", dir.path.string())
        .set("http_proxy", std::nullopt)
        .set("SDL_AUDIODRIVER", std::string("dummy"))
        .set("VK_ICD_FILENAMES", std::string("/usr/share/vulkan/icd.d/lvp_icd.x86_64.json"));
    const std::string demo = testlib::read_file(PENNON_DEMO_MOVIE);
    // Any target under /games/ with ".swf" in it gets the same movie, query or not, so the main
    // movie and its companion both load. Everything else is a 404.
    launcher_tests::LoopbackHttp server([&](const launcher_tests::SeenRequest& r) {
        if (r.target.starts_with("/games/") && r.target.find(".swf") != std::string::npos)
            return launcher_tests::LoopbackHttp::reply("200 OK", "Content-Type: application/x-shockwave-flash\r\n",
                                                       demo);
        return launcher_tests::LoopbackHttp::reply("404 Not Found", "", "");
    });
    const std::string page = server.url("/games/demo");
    // The page's address is the base for its relative links: "demo.swf?lvl=2" on /games/demo
    // becomes /games/demo.swf?lvl=2.
    auto movies = movies_of_answer(*pennon_url::Url::parse(page), std::string("text/html"),
                                   "<title>Demo - Play</title><embed src='demo.swf?lvl=2' flashvars='who=me'>"
                                   "<embed src='side.swf' name='Side'>");
    ASSERT_TRUE(movies);
    Game game{page, std::string("Demo"), std::string("dm")};
    Player player{{"--no-gui"}, std::filesystem::path(PENNON_EXECUTABLE)};
    // Filled in while the player runs and compared only after record_events has returned, when the
    // process is gone.
    std::vector<std::string> cmdline, environ_lines;
    std::optional<std::filesystem::path> marker;
    auto events = launcher_tests::record_events(
        [&](LauncherProxy proxy) {
            start_player(game, *movies, std::string("CF_Authorization=tok"), player, proxy,
                         parts::StartRecord{9, std::chrono::system_clock::now()});
        },
        [](const auto& e) { return !e.empty() && e.back() == "PlayerEnded"; },
        [&](const std::string& e) {
            // The end of the starting note is the moment to look: the player is up and /proc still
            // has its entry. The 9 is the number given in StartRecord above.
            if (e != "StartingEnded 9") return;
            std::uint32_t pid = 0;
            {
                // The lock is held only to copy the pid and is released before close_all is called
                // on the same players.
                std::lock_guard g(players::RUNNING.lock);
                if (!players::RUNNING.list.empty()) pid = players::RUNNING.list.front().pid;
            }
            cmdline = nul_separated(testlib::read_file(fmt::format("/proc/{}/cmdline", pid)));
            environ_lines = nul_separated(testlib::read_file(fmt::format("/proc/{}/environ", pid)));
            // The variable's value is the path of a marker file; the 25 skipped characters are
            // "PENNON_LAUNCHER_STARTING=".
            for (const auto& line : environ_lines)
                if (line.starts_with("PENNON_LAUNCHER_STARTING=")) marker = line.substr(25);
            // Closing the player brings on "PlayerEnded", the event that ends the recording.
            players::close_all();
        });
    // The order is part of the check: the movie's address, the launcher's own options, the
    // companion with its name, then the -P parameters, first from the address's query (lvl=2) and
    // then from flashvars (who=me). The player's own "--no-gui" comes last.
    EXPECT_EQ(cmdline,
              (std::vector<std::string>{PENNON_EXECUTABLE, server.url("/games/demo.swf?lvl=2"), "--tcp-connections",
                                        "allow", "--title=Demo", "--companion=" + server.url("/games/side.swf"),
                                        "--companion-name=Side", "-Plvl=2", "-Pwho=me", "--no-gui"}));
    auto has = [&](const std::string& line) {
        return std::find(environ_lines.begin(), environ_lines.end(), line) != environ_lines.end();
    };
    EXPECT_TRUE(has("PENNON_LAUNCHER_GAME=dm"));
    EXPECT_TRUE(has("PENNON_LAUNCHER_COOKIE=CF_Authorization=tok; Path=/"));
    // The cookie travels in the environment only. A command line can commonly be read by other
    // users of the machine, so the token must not appear in any argument.
    for (const auto& arg : cmdline) EXPECT_EQ(arg.find("tok"), std::string::npos) << arg;
    // Asserted, since the marker is dereferenced next. The file itself must be gone once the note
    // has ended.
    ASSERT_TRUE(marker);
    EXPECT_FALSE(std::filesystem::exists(*marker));
    std::string log = testlib::read_file(dir.path / "cache" / "pennon" / "log" / "launcher.log");
    // The window showed: the note ended before the watcher's 30 seconds, and
    // a game the launcher closed gets no message.
    EXPECT_EQ(log.find("hasn't shown"), std::string::npos) << log;
    // The whole list is compared, so a second end of the note or any extra event fails the test.
    EXPECT_EQ(events, (std::vector<std::string>{"StartingEnded 9", "PlayerEnded"}));
    // The player fetched its movie and its companion from the game's server,
    // with the launcher's cookie, before its first picture.
    auto seen = server.seen();
    for (const char* target : {"/games/demo.swf?lvl=2", "/games/side.swf"}) {
        auto it = std::find_if(seen.begin(), seen.end(), [&](const launcher_tests::SeenRequest& r) {
            return r.method == "GET" && r.target == target;
        });
        // Asserted per target, because the iterator is dereferenced for the cookie on the next
        // line.
        ASSERT_NE(it, seen.end()) << target;
        EXPECT_EQ(it->cookie, "CF_Authorization=tok") << target;
    }
}

}  // namespace
}  // namespace pennon_launcher::play_xtest
