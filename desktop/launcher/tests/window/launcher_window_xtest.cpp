// The launcher window, its page and the sign-in window on a virtual screen,
// read and worked through the accessibility bus (python3-pyatspi) while the
// launcher's event loop runs. The pages and the report service are served on
// loopback by the test.
#include "desktop/launcher/entry/parts.hpp"
#include "desktop/launcher/events/event_loop.hpp"
#include "desktop/launcher/page/page_script.hpp"
#include "desktop/launcher/reports/manual.hpp"
#include "desktop/launcher/tests/scoped_env.hpp"
#include "desktop/launcher/tests/window/page_server.hpp"
#include "desktop/launcher/tests/window/xtest_process.hpp"
#include "desktop/reports/submit.hpp"
#include "testlib/files/temp_folder.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <thread>

namespace pennon_launcher::launcher_window_xtest {
namespace {

namespace fs = std::filesystem;
using testing::PageServer;
using testing::Request;
using testing::Response;

constexpr const char* APP_NAME = testing::XTEST_APP;

std::string launcher_page() {
    return R"(<!doctype html><html><head><title>Games</title></head><body>
<div id="cog">Options</div>
<div id="clearOptions"><div class="panel-body"><p>Options</p></div></div>
<div id="fray">Fray Mark</div>
<div id="dune">Dune   Run</div>
<div id="nourl">No Address</div>
<p><a href="/movies/intro.swf">Intro movie</a> <a href="mailto:help@orvex.example">Mail us</a>
<a href="/games/news.html" target="_blank">News</a></p>
<script>
window.gameWindows = {fray: {url: '/games/fray.html'}, dune: {url: '/games/dune.html'}, nourl: {}};
window.addEventListener('load', function () { window.interop.setGameWindows(window.gameWindows); });
</script></body></html>)";
}

class LauncherWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(testing::start_xtest_process()) << "no display"; }

    LauncherWindow() {
        env_.set("HOME", home_.path.string())
            .set("XDG_DATA_HOME", (home_.path / "data").string())
            .set("XDG_CONFIG_HOME", (home_.path / "config").string())
            .set("MESA_SHADER_CACHE_DISABLE", "true")
            .set("http_proxy", std::nullopt)
            .set("https_proxy", std::nullopt);
    }

    // Runs the loop while the accessibility reader works; its JSON output.
    nlohmann::json run_reader(
        LauncherLoop& loop, const std::vector<std::string>& args,
        std::function<void(LauncherLoop&, LauncherEvent&)> on_event,
        std::function<bool()> ready = [] { return true; }) {
        std::vector<std::string> argv_text{"/usr/bin/python3", reader_path()};
        argv_text.insert(argv_text.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argv_text) argv.push_back(a.data());
        argv.push_back(nullptr);
        GPid pid = 0;
        int out_fd = -1;
        GError* error = nullptr;
        bool started = g_spawn_async_with_pipes(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                                nullptr, &pid, nullptr, &out_fd, nullptr, &error);
        EXPECT_TRUE(started) << (error ? error->message : "");
        if (!started) return {};
        struct Reader {
            std::string output;
            int fd;
            LauncherProxy proxy;
        };
        auto* reader = new Reader{{}, out_fd, loop.proxy()};
        g_child_watch_add(
            pid,
            [](GPid child, gint, gpointer data) {
                auto* r = static_cast<Reader*>(data);
                char buf[4096];
                for (ssize_t n; (n = ::read(r->fd, buf, sizeof buf)) > 0;)
                    r->output.append(buf, static_cast<std::size_t>(n));
                g_spawn_close_pid(child);
                r->proxy.send(LauncherEvent::Quit{});
            },
            reader);
        // The reader's end comes as Quit; the loop ends once the test has
        // also seen what it waits for.
        bool reader_done = false;
        loop.run([&](LauncherLoop& l, LauncherLoop::Call call) {
            auto* event = std::get_if<LauncherEvent>(&call);
            if (!event) return;
            if (std::holds_alternative<LauncherEvent::Quit>(event->value)) reader_done = true;
            else on_event(l, *event);
            if (reader_done && ready()) l.exit(0);
        });
        ::close(out_fd);
        std::string output = std::move(reader->output);
        delete reader;
        auto j = nlohmann::json::parse(output, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << output;
        EXPECT_FALSE(j.contains("error")) << output;
        return j;
    }

    static std::string reader_path() {
        return (fs::path(PENNON_LAUNCHER_TEST_DIR) / "window" / "atspi_read.py").string();
    }

    std::unique_ptr<parts::View> make_launcher(LauncherLoop& loop, const std::string& page,
                                               parts::ScriptSettings settings = {}) {
        parts::ViewSetup setup{page, parts::prepare_page_script(page, settings), "8.1.0 (xtest)", loop.proxy(), {}, {}};
        return parts::make_view(setup);
    }

    Response route_page(const Request& r) {
        if (r.path == "/") return {200, "text/html; charset=utf-8", launcher_page(), {}};
        if (r.path.starts_with("/games/")) return {200, "text/html", "<html><body>game</body></html>", {}};
        if (r.path == "/api/crash/ReportNow") return {200, "application/json", R"({"id":4321})", {}};
        return {404, "text/plain", "no", {}};
    }

    fs::path log_file() const { return testing::xtest_cache_folder() / "pennon/log/launcher.log"; }

    testlib::TempFolder home_{"lnchweb-x"};
    launcher_tests::ScopedEnv env_;
};

TEST_F(LauncherWindow, PageShowsItsCheckboxesReportLinkAndGames) {
    PageServer server([this](const Request& r) { return route_page(r); });
    LauncherLoop loop;
    auto view = make_launcher(loop, server.base() + "/", {true, false, true, false});
    std::vector<std::pair<std::string, std::string>> games;
    auto page = run_reader(loop, {"page", APP_NAME}, [&](LauncherLoop&, LauncherEvent& e) {
        if (auto* g = std::get_if<LauncherEvent::Games>(&e.value)) games = g->games;
    });
    nlohmann::json expected = nlohmann::json::parse(R"J([
        {"name":"Smooth Motion","checked":true},
        {"name":"Lower resolution when slow","checked":false},
        {"name":"Exit minimizes to Tray","checked":false},
        {"name":"Softer edges (faster)","checked":true}])J");
    EXPECT_EQ(page["checkboxes"], expected);
    auto has = [&](const char* list, const std::string& text) {
        for (const auto& t : page[list])
            if (t.get<std::string>().find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("links", "Report a problem")) << page.dump();
    EXPECT_TRUE(has("texts", "Fray Mark")) << page.dump();
    EXPECT_TRUE(has("texts", "Dune Run")) << page.dump();
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(games, (Pairs{{"fray", "Fray Mark"}, {"dune", "Dune Run"}}));
    std::string log = testlib::read_file(log_file());
    EXPECT_NE(log.find("] Cleared the launcher's web cache for a new version (unknown -> 8.1.0 (xtest)): nothing "
                       "was there\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("] Window shown; making its page view (WebView2 on Windows)\n"), std::string::npos) << log;
    EXPECT_EQ(testlib::read_file(home_.path / "data/pennon-launcher/launcher-version"), "8.1.0 (xtest)");
}

TEST_F(LauncherWindow, AFrameOfAnotherSiteCannotPostAsThePage) {
    PageServer server([&](const Request& r) -> Response {
        if (r.path == "/") {
            std::string page = launcher_page();
            std::string frame = "<iframe src=\"" + server.base("localhost") + "/frame.html\"></iframe></body>";
            page.replace(page.find("</body>"), 7, frame);
            return {200, "text/html; charset=utf-8", page, {}};
        }
        if (r.path == "/frame.html")
            return {200,
                    "text/html",
                    "<html><body><script>window.webkit.messageHandlers.ipc.postMessage('games\\nevil\\tEvil');"
                    "</script></body></html>",
                    {}};
        return route_page(r);
    });
    LauncherLoop loop;
    auto view = make_launcher(loop, server.base() + "/");
    std::vector<std::vector<std::pair<std::string, std::string>>> lists;
    // The frame loads before the page's load event, which sends the page's
    // own list: by then the frame's message has been seen.
    guint guard = g_timeout_add_seconds(
        120,
        [](gpointer l) {
            static_cast<LauncherLoop*>(l)->proxy().send(LauncherEvent::Quit{});
            return FALSE;
        },
        &loop);
    loop.run([&](LauncherLoop& l, LauncherLoop::Call call) {
        auto* event = std::get_if<LauncherEvent>(&call);
        if (!event) return;
        if (auto* g = std::get_if<LauncherEvent::Games>(&event->value)) lists.push_back(g->games);
        if (!lists.empty() || std::holds_alternative<LauncherEvent::Quit>(event->value)) l.exit(0);
    });
    if (!lists.empty()) g_source_remove(guard);
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0], (Pairs{{"fray", "Fray Mark"}, {"dune", "Dune Run"}}));
    bool framed = false;
    for (const auto& r : server.received()) framed = framed || r.path == "/frame.html";
    EXPECT_TRUE(framed);
    std::string log = testlib::read_file(log_file());
    EXPECT_NE(log.find("Ignored a page request (\"games\"): from a frame that is not the launcher's page"),
              std::string::npos)
        << log;
}

TEST_F(LauncherWindow, StartingNoteNamesEachStartingGame) {
    PageServer server([this](const Request& r) { return route_page(r); });
    LauncherLoop loop;
    auto view = make_launcher(loop, server.base() + "/");
    auto result = run_reader(loop, {"texts", APP_NAME, "Starting Fray Mark\u2026", "Starting the game\u2026"},
                             [&](LauncherLoop&, LauncherEvent& e) {
                                 if (!std::holds_alternative<LauncherEvent::Games>(e.value)) return;
                                 view->run_script(
                                     "window.pennonStarting?.(\"https://a.example/1\", \"Fray Mark\", true);"
                                     "window.pennonStarting?.(\"https://a.example/2\", null, true);"
                                     "window.pennonStarting?.(\"https://a.example/1\", null, true);");
                             });
    EXPECT_TRUE(result.contains("texts")) << result.dump();
}

TEST_F(LauncherWindow, LinksOutsideThePageOpenOutsideAndMoviesGoNowhere) {
    PageServer server([this](const Request& r) { return route_page(r); });
    LauncherLoop loop;
    auto view = make_launcher(loop, server.base() + "/");
    auto* web = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(view->gtk_window())));
    auto shown_windows = [] {
        int n = 0;
        GList* all = gtk_window_list_toplevels();
        for (GList* l = all; l; l = l->next)
            if (gtk_window_get_window_type(GTK_WINDOW(l->data)) == GTK_WINDOW_TOPLEVEL &&
                gtk_widget_get_visible(GTK_WIDGET(l->data)))
                ++n;
        g_list_free(all);
        return n;
    };
    int windows = shown_windows();
    std::vector<std::string> opened;
    auto result = run_reader(
        loop, {"press-links", APP_NAME, "Intro movie", "Mail us", "News"},
        [&](LauncherLoop&, LauncherEvent& e) {
            if (auto* open = std::get_if<LauncherEvent::Open>(&e.value)) opened.push_back(open->address);
        },
        [&] { return opened.size() >= 2; });
    EXPECT_EQ(result["pressed"].size(), 3u);
    EXPECT_EQ(opened, (std::vector<std::string>{"mailto:help@orvex.example", server.base() + "/games/news.html"}));
    EXPECT_EQ(std::string(webkit_web_view_get_uri(web)), server.base() + "/");
    EXPECT_EQ(shown_windows(), windows);
    for (const auto& r : server.received()) {
        EXPECT_NE(r.path, "/movies/intro.swf");
        EXPECT_NE(r.path, "/games/news.html");
    }
}

TEST_F(LauncherWindow, ReportFormSendsToTheReportServer) {
    PageServer server([this](const Request& r) { return route_page(r); });
    ASSERT_TRUE(pennon_reports::reportnow::use_test_endpoint(server.base()));
    LauncherLoop loop;
    auto view = make_launcher(loop, server.base() + "/");
    std::vector<std::thread> jobs;
    auto result = run_reader(loop, {"report-send", APP_NAME}, [&](LauncherLoop& l, LauncherEvent& e) {
        if (auto* send = std::get_if<LauncherEvent::SendReport>(&e.value))
            jobs.emplace_back([form = send->form, proxy = l.proxy()] { parts::send_report(form, proxy); });
        if (auto* done = std::get_if<LauncherEvent::ReportDone>(&e.value))
            view->run_script("window.pennonReportDone?.(" + done->json + ")");
    });
    for (auto& t : jobs) t.join();
    EXPECT_EQ(result["status"], "Sent: #4321. Thank you!");
    bool posted = false;
    for (const auto& r : server.received())
        if (r.method == "POST" && r.path == "/api/crash/ReportNow") {
            posted = true;
            auto body = nlohmann::json::parse(r.body, nullptr, false);
            EXPECT_TRUE(body.contains("deviceID")) << r.body;
            EXPECT_EQ(body.value("problemName", ""), "Game won't start") << r.body;
        }
    EXPECT_TRUE(posted);
}

TEST_F(LauncherWindow, FormRequestOfAPlayerOpensTheFormWithItsGame) {
    PageServer server([this](const Request& r) { return route_page(r); });
    LauncherLoop loop;
    auto view = make_launcher(loop, server.base() + "/");
    auto reports = home_.path / "data/pennon/reports";
    fs::create_directories(reports);
    parts::start_report_watcher(loop.proxy());
    bool page_ready = false;
    auto result = run_reader(loop, {"report-form", APP_NAME}, [&](LauncherLoop&, LauncherEvent& e) {
        if (std::holds_alternative<LauncherEvent::Games>(e.value) && !page_ready) {
            page_ready = true;
            std::ofstream(reports / "open-form.tmp") << R"({"game":"dune"})";
            fs::rename(reports / "open-form.tmp", reports / "open-form.json");
        }
        if (auto* open = std::get_if<LauncherEvent::OpenReport>(&e.value)) {
            view->show();
            view->run_script("window.pennonReport?.(" + nlohmann::json(open->key).dump() + ")");
        }
    });
    EXPECT_EQ(result["game"], "Dune Run");
    EXPECT_FALSE(fs::exists(reports / "open-form.json"));
}

TEST_F(LauncherWindow, SignInEndsBackAtTheGameWithItsCookie) {
    std::string game_base;
    PageServer server([&](const Request& r) -> Response {
        if (r.path == "/gate/login")
            return {200,
                    "text/html",
                    "<html><body>Sign in<script>setTimeout(function(){location.href='" + game_base +
                        "/cdn-cgi/access/authorized?token=t';},300);</script></body></html>",
                    {}};
        if (r.path.starts_with("/cdn-cgi/access/authorized"))
            return {302, "text/plain", "", {"Location: /game", "Set-Cookie: CF_Authorization=tok=1; Path=/; HttpOnly"}};
        if (r.path == "/game") return {200, "text/html", "<html><body>the game</body></html>", {}};
        return route_page(r);
    });
    game_base = server.base();
    LauncherLoop loop;
    auto view = make_launcher(loop, server.base() + "/");
    Game game{server.base() + "/game", "The Game", "game"};
    bool closed = false;
    auto sign_in = parts::open_sign_in(game, server.base("localhost") + "/gate/login", *view, loop.proxy(),
                                       [&] { closed = true; });
    ASSERT_TRUE(sign_in) << sign_in.error().message();
    int signed_in = 0;
    std::optional<std::string> cookie;
    auto result = run_reader(
        loop, {"window", APP_NAME, "Sign in to 127.0.0.1"},
        [&](LauncherLoop&, LauncherEvent& e) {
            if (std::holds_alternative<LauncherEvent::SignedIn>(e.value) && signed_in++ == 0)
                cookie = (*sign_in)->access_cookie(game.url);
        },
        [&] { return signed_in > 0; });
    EXPECT_EQ(result["title"], "Sign in to 127.0.0.1");
    EXPECT_GE(signed_in, 1);
    EXPECT_EQ(cookie, "CF_Authorization=tok=1");
    EXPECT_FALSE(closed);
    // The redirect home was refused: the game's page itself never loaded in the sign-in window.
    for (const auto& r : server.received()) EXPECT_NE(r.path, "/game");
}

}  // namespace
}  // namespace pennon_launcher::launcher_window_xtest
