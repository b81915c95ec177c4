// Play on a game page that holds no movie, through the launcher's own event
// loop handler: no player starts, and the user is told in a message box,
// read and closed through the accessibility bus.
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

namespace pennon_launcher::no_movie_notice_xtest {
namespace {

namespace fs = std::filesystem;

// A reader that didn't answer leaves the modal box open: closed here, the
// test fails on the answer instead of waiting for its time limit.
void close_open_boxes() {
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (GTK_IS_DIALOG(w->data)) gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_DELETE_EVENT);
    g_list_free(windows);
}

TEST(PlayWithoutMovie, TheUserIsToldInAMessageBoxAndNoPlayerStarts) {
    testlib::TempFolder dir("lnch-no-movie");
    launcher_tests::ScopedEnv env;
    env.set("HOME", dir.path.string())
        .set("XDG_DATA_HOME", (dir.path / "data").string())
        .set("XDG_CONFIG_HOME", (dir.path / "config").string())
        .set("XDG_RUNTIME_DIR", (dir.path / "run").string())
        .set("MESA_SHADER_CACHE_DISABLE", "true")
        .set("http_proxy", std::nullopt)
        .set("https_proxy", std::nullopt);
    fs::create_directories(dir.path / "run");
    ASSERT_TRUE(testing::start_xtest_process()) << "no display";

    testing::PageServer server([](const testing::Request& r) -> testing::Response {
        if (r.path == "/") return {200, "text/html", "<html><body>Games</body></html>", {}};
        if (r.path == "/empty") return {200, "text/html", "<html><title>Empty</title><p>no movie here</p></html>", {}};
        return {404, "text/plain", "", {}};
    });
    // A player that notes it was started; it must never be.
    fs::path player = dir.path / "player.sh";
    std::ofstream(player) << "#!/bin/sh\ntouch '" << (dir.path / "started").string() << "'\n";
    fs::permissions(player, fs::perms::owner_all);

    LauncherLoop loop;
    LauncherState state(loop.proxy());
    state.player = Player{{"--no-gui"}, player};
    HandlerParts handler_parts;
    handler_parts.tray_icon = [](LauncherProxy) { return std::unique_ptr<parts::Tray>(); };
    LauncherHandler handler(state, loop, handler_parts);
    std::string page = server.base() + "/";
    state.view = parts::make_view(
        parts::ViewSetup{page, parts::prepare_page_script(page, {}), "8.1.0 (xtest)", loop.proxy(), [] {}, [] {}});
    ASSERT_TRUE(state.view);

    std::string reader = (fs::path(PENNON_LAUNCHER_TEST_DIR) / "window" / "atspi_read.py").string();
    std::vector<std::string> argv_text{"/usr/bin/python3", reader, "answer", testing::XTEST_APP, "OK"};
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    GPid pid = 0;
    int out_fd = -1;
    ASSERT_TRUE(g_spawn_async_with_pipes(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
                                         &pid, nullptr, &out_fd, nullptr, nullptr));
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
            for (ssize_t n; (n = ::read(r->fd, buf, sizeof buf)) > 0;)
                r->output.append(buf, static_cast<std::size_t>(n));
            g_spawn_close_pid(child);
            r->done = true;
            auto seen = nlohmann::json::parse(r->output, nullptr, false);
            if (!seen.is_object() || seen.contains("error")) close_open_boxes();
        },
        &reader_state);

    std::vector<std::string> notices;
    bool box_closed = false;
    loop.proxy().send(LauncherEvent::Play{Game{server.base() + "/empty", std::string("Empty"), std::string("e")}});
    loop.run([&](LauncherLoop& l, LauncherLoop::Call call) {
        bool notice = false;
        if (auto* e = std::get_if<LauncherEvent>(&call))
            if (auto* n = std::get_if<LauncherEvent::ShowNotice>(&e->value)) {
                notices.push_back(n->text);
                notice = true;
            }
        // The box is modal: handling the notice returns once it is closed.
        handler.handle(std::move(call));
        if (notice) box_closed = true;
        if (box_closed && reader_state.done) l.exit(0);
        // Nothing else comes once the box is closed: look again for the reader's end.
        else if (box_closed) l.wait_until(pennon_platform::now() + std::chrono::milliseconds(50));
    });
    ::close(out_fd);

    EXPECT_EQ(notices, (std::vector<std::string>{"Couldn't find the game on its page."}));
    auto answer = nlohmann::json::parse(reader_state.output, nullptr, false);
    ASSERT_TRUE(answer.is_object()) << reader_state.output;
    bool shown = false;
    for (const auto& t : answer["texts"])
        if (t.get<std::string>() == "Couldn't find the game on its page.") shown = true;
    EXPECT_TRUE(shown) << reader_state.output;
    EXPECT_FALSE(fs::exists(dir.path / "started"));
}

}  // namespace
}  // namespace pennon_launcher::no_movie_notice_xtest
