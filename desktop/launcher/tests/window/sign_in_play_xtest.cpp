// A game behind an access gate on loopback, started through the launcher's
// own event loop handler: Play meets the gate, the sign-in window opens on
// its page ("Sign in to 127.0.0.1", read through the accessibility bus), the
// gate's redirect home ends it, and the game starts with the gate's cookie in
// the player's environment. The player is a stand-in script that writes down
// what it was given.
#include "desktop/launcher/entry/handler.hpp"
#include "desktop/launcher/entry/parts.hpp"
#include "desktop/launcher/events/event_loop.hpp"
#include "desktop/launcher/state/launcher_state.hpp"
#include "desktop/launcher/tests/scoped_env.hpp"
#include "desktop/launcher/tests/window/page_server.hpp"
#include "desktop/launcher/tests/window/xtest_process.hpp"
#include "testlib/files/temp_folder.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace pennon_launcher::sign_in_play_xtest {
namespace {

namespace fs = std::filesystem;
using testing::PageServer;
using testing::Request;
using testing::Response;

// The value holds an equals sign itself ("tok=1"), so code that cuts the cookie at the wrong one
// fails the checks below. The gate sets, looks for and expects this same text.
constexpr const char* GATE_COOKIE = "CF_Authorization=tok=1";

// A plain search through the raw header block, so it finds the cookie among others too.
bool has_gate_cookie(const Request& r) { return r.headers.find(GATE_COOKIE) != std::string::npos; }

TEST(SignInThroughTheLoop, GateThenGameWithItsCookie) {
    testlib::TempFolder dir("lnchweb-gate");
    launcher_tests::ScopedEnv env;
    env.set("HOME", dir.path.string())
        .set("XDG_DATA_HOME", (dir.path / "data").string())
        .set("XDG_CONFIG_HOME", (dir.path / "config").string())
        .set("XDG_RUNTIME_DIR", (dir.path / "run").string())
        .set("MESA_SHADER_CACHE_DISABLE", "true")
        .set("http_proxy", std::nullopt)
        .set("https_proxy", std::nullopt);
    fs::create_directories(dir.path / "run");
    // Has to come before the view is made: GTK must be started before any of its windows.
    ASSERT_TRUE(testing::start_xtest_process()) << "no display";

    // The gate keeps no state: the cookie alone decides whether /game redirects to the login or
    // gives the page with the movie.
    PageServer server([](const Request& r) -> Response {
        if (r.path == "/") return {200, "text/html", "<html><body>Games</body></html>", {}};
        if (r.path == "/game") {
            if (!has_gate_cookie(r)) return {302, "text/plain", "", {"Location: /cdn-cgi/access/login?to=%2Fgame"}};
            return {200, "text/html", "<html><title>Gated</title><embed src='/movies/gated.swf'></html>", {}};
        }
        // Matched by its start because the path arrives with its query,
        // "/cdn-cgi/access/login?to=%2Fgame". The page waits 2.5 seconds before it moves on, which
        // leaves the reader time to find the window.
        if (r.path.starts_with("/cdn-cgi/access/login"))
            return {200,
                    "text/html",
                    "<html><body>Sign in here<script>setTimeout(function () {"
                    "location.href = '/cdn-cgi/access/authorized'; }, 2500);</script></body></html>",
                    {}};
        // Sets the cookie in the same answer that sends the browser back to /game, so the next
        // request there can pass the gate.
        if (r.path == "/cdn-cgi/access/authorized")
            return {302, "text/plain", "", {"Location: /game", std::string("Set-Cookie: ") + GATE_COOKIE + "; Path=/"}};
        return {404, "text/plain", "", {}};
    });

    // The stand-in player writes its arguments and environment, says its
    // window has shown (the marker goes), and ends a moment later, as a
    // player closed by its user.
    fs::path player = dir.path / "player.sh";
    // The arguments are written one to a line. The environment goes to a temporary name first and
    // is then moved, so a file called "env" is always complete. The stream is a temporary, closed
    // at the end of this statement, before anything can run the script.
    std::ofstream(player) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (dir.path / "args").string() << "'\nenv > '"
                          << (dir.path / "env.tmp").string() << "'\nmv '" << (dir.path / "env.tmp").string() << "' '"
                          << (dir.path / "env").string() << "'\nrm -f \"$PENNON_LAUNCHER_STARTING\"\nsleep 1\n";
    fs::permissions(player, fs::perms::owner_all);

    LauncherLoop loop;
    LauncherState state(loop.proxy());
    state.player = Player{{"--no-gui"}, player};
    HandlerParts handler_parts;
    // An empty pointer in place of the tray icon: the test runs without one.
    handler_parts.tray_icon = [](LauncherProxy) { return std::unique_ptr<parts::Tray>(); };
    LauncherHandler handler(state, loop, handler_parts);
    std::string page = server.base() + "/";
    state.view = parts::make_view(
        parts::ViewSetup{page, parts::prepare_page_script(page, {}), "8.1.0 (xtest)", loop.proxy(), [] {}, [] {}});
    ASSERT_TRUE(state.view);

    // The reader is started before the loop runs and works as a separate process, while this
    // process's loop keeps the window alive and answers the bus.
    std::string reader = (fs::path(PENNON_LAUNCHER_TEST_DIR) / "window" / "atspi_read.py").string();
    std::vector<std::string> argv_text{"/usr/bin/python3", reader, "window", testing::XTEST_APP,
                                       "Sign in to 127.0.0.1"};
    // The pointers lead into argv_text, which must stay unchanged until the spawn; the null marks
    // the end of the list.
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    GPid pid = 0;
    int out_fd = -1;
    // G_SPAWN_DO_NOT_REAP_CHILD is needed for the child watch below to get the exit. Only stdout
    // is piped, and its descriptor is the test's to close.
    ASSERT_TRUE(g_spawn_async_with_pipes(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
                                         &pid, nullptr, &out_fd, nullptr, nullptr));
    // Lives on the test's stack and is filled by the child watch. The loop isn't left before done
    // is set, so the pointer given to the watch stays valid.
    struct Reader {
        std::string output;
        int fd;
        bool done = false;
    } reader_state{{}, out_fd};
    g_child_watch_add(
        pid,
        [](GPid child, gint, gpointer data) {
            auto* r = static_cast<Reader*>(data);
            char buf[4096];
            // Read only after the child has exited, up to the end of the pipe. The answer
            // therefore has to fit in the pipe's buffer, or the reader would block while writing
            // and never exit.
            for (ssize_t n; (n = ::read(r->fd, buf, sizeof buf)) > 0;)
                r->output.append(buf, static_cast<std::size_t>(n));
            g_spawn_close_pid(child);
            r->done = true;
        },
        &reader_state);

    // The sign-in events and any notices, in the order they came; a notice in between would shift
    // the entries checked below.
    std::vector<std::string> seen;
    bool ended = false;
    Game game{server.base() + "/game", std::string("Gated"), std::string("gated")};
    loop.proxy().send(LauncherEvent::Play{game});
    // Wakes the loop once the reader is done, for the check below.
    guint tick = g_timeout_add(
        200, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    auto proxy = loop.proxy();
    loop.run([&](LauncherLoop& l, LauncherLoop::Call call) {
        // Looked at before the handler gets the call, because the call is moved into it.
        if (auto* e = std::get_if<LauncherEvent>(&call)) {
            if (auto* s = std::get_if<LauncherEvent::OpenSignIn>(&e->value)) seen.push_back("OpenSignIn " + s->address);
            if (std::holds_alternative<LauncherEvent::SignedIn>(e->value)) seen.push_back("SignedIn");
            if (auto* n = std::get_if<LauncherEvent::ShowNotice>(&e->value)) seen.push_back("ShowNotice " + n->text);
            if (std::holds_alternative<LauncherEvent::PlayerEnded>(e->value)) ended = true;
        }
        handler.handle(std::move(call));
        // The player and the reader may end in either order, so both are needed. Checked after
        // handling, so the handler has dealt with the player's end before the loop stops.
        if (ended && reader_state.done) l.exit(0);
    });
    // The timer sits in the process's default main context and would otherwise go on firing into
    // later tests.
    g_source_remove(tick);
    ::close(out_fd);

    // Parsing without exceptions: broken output gives a value that isn't an object, so the title
    // compares as "" and the failure prints what the reader wrote.
    auto answer = nlohmann::json::parse(reader_state.output, nullptr, false);
    EXPECT_EQ(answer.is_object() ? answer.value("title", "") : "", "Sign in to 127.0.0.1") << reader_state.output;
    // Stops the test here if entries are missing, since the next lines index them.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], "OpenSignIn " + server.base() + "/cdn-cgi/access/login?to=%2Fgame");
    EXPECT_EQ(seen[1], "SignedIn");
    EXPECT_FALSE(state.sign_in) << "the sign-in window closes with the start";
    std::string env_text = testlib::read_file(dir.path / "env");
    // The leading newline ties the match to the start of a line, so a longer variable name that
    // ends the same way doesn't count.
    EXPECT_NE(env_text.find(std::string("\nPENNON_LAUNCHER_COOKIE=") + GATE_COOKIE), std::string::npos) << env_text;
    std::string args = testlib::read_file(dir.path / "args");
    // The cookie may reach the player through its environment but not through its arguments.
    EXPECT_EQ(args.find("CF_Authorization"), std::string::npos) << args;
    // The page names the movie as "/movies/gated.swf"; the player must get it resolved against the
    // page's address.
    EXPECT_NE(args.find(server.base() + "/movies/gated.swf"), std::string::npos) << args;
    // The launcher's own requests: the gate's cookie went with the second
    // access check and the page fetch only.
    int with_cookie = 0;
    for (const auto& r : server.received())
        if (r.path == "/game" && has_gate_cookie(r)) ++with_cookie;
    // A lower bound: the first, refused request to /game has no cookie and isn't counted, while a
    // further fetch with the cookie, such as the sign-in window following the redirect, would add
    // to the count.
    EXPECT_GE(with_cookie, 2);
}

}  // namespace
}  // namespace pennon_launcher::sign_in_play_xtest
