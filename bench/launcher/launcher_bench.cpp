// Launcher start to its page's load-finished, beside a tiny WebKitGTK program
// opening the same page, in turns in one run. The page tells a loopback server
// when its load event fires; each start is timed from the spawn of a fresh
// process (with fresh data and runtime folders) to that call.
//
//   launcher_bench [rounds]     (under xvfb-run and dbus-run-session)
#include "desktop/launcher/entry/run.hpp"
#include "desktop/launcher/tests/window/page_server.hpp"

#include <fcntl.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

// Spawns its own executable again and again, in one of two child modes, and measures how long each
// child takes to get a page loaded. The parent runs the page server, whose handler stamps every
// "/loaded" request into a shared, mutex-guarded list. one_start notes the list's length, spawns a
// child, waits for the list to grow and then ends the child. Children therefore have to run one at
// a time, or a hit could be credited to the wrong start.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// The page reports its own load event by a fetch. no-store keeps that request out of the HTTP
// cache, so it reaches the server on each load.
constexpr const char* BENCH_PAGE = R"(<!doctype html><html><head><title>Games</title></head><body>
<div id="cog">Options</div><div id="clearOptions"><div class="panel-body"></div></div>
<div id="fray">Fray Mark</div>
<script>
window.gameWindows = {fray: {url: '/games/fray.html'}};
window.addEventListener('load', function () { fetch('/loaded', {cache: 'no-store'}); });
</script></body></html>)";

// The tiny program: a window with a web view on the page, nothing else.
int run_anchor(const char* page) {
    gtk_init(nullptr, nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1000, 700);
    GtkWidget* view = webkit_web_view_new();
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show_all(window);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), page);
    // Nothing connected here quits the main loop, so the process stays until one_start sends
    // SIGTERM.
    gtk_main();
    return 0;
}

struct Hits {
    std::mutex m;
    std::condition_variable cv;
    std::vector<Clock::time_point> times;
};

// Returns the milliseconds from spawn to the page's report, or -1 if none came within 60 seconds.
double one_start(const std::string& self, const char* mode, const std::string& page, Hits& hits,
                 const fs::path& scratch) {
    fs::remove_all(scratch);
    fs::create_directories(scratch / "run");
    // The XDG base directory rules want the runtime folder accessible to its owner alone.
    fs::permissions(scratch / "run", fs::perms::owner_all);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string_view v(*e);
        // Inherited values are dropped so that the ones appended below are the sole entries for
        // their names. Everything else, such as the display and session bus addresses, passes
        // through.
        if (v.starts_with("HOME=") || v.starts_with("XDG_")) continue;
        env.emplace_back(v);
    }
    env.push_back("HOME=" + scratch.string());
    env.push_back("XDG_DATA_HOME=" + (scratch / "data").string());
    env.push_back("XDG_CACHE_HOME=" + (scratch / "cache").string());
    env.push_back("XDG_CONFIG_HOME=" + (scratch / "config").string());
    env.push_back("XDG_RUNTIME_DIR=" + (scratch / "run").string());
    std::vector<char*> envp;
    // These pointers go into the strings of env, so env must not grow or change from here until
    // the spawn.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string m = mode;
    std::vector<char*> argv{const_cast<char*>(self.c_str()), m.data(), const_cast<char*>(page.c_str()), nullptr};
    std::size_t before;
    {
        std::lock_guard lock(hits.m);
        // The count before the spawn is the index of this child's hit: with 2 hits recorded, the
        // wait ends at size 3 and reads times[2].
        before = hits.times.size();
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
        std::perror("posix_spawn");
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    double ms = -1;
    {
        std::unique_lock lock(hits.m);
        // The predicate is tested under the lock before sleeping, so a hit that came before this
        // line still counts. The handler took the time, so waking up late here adds nothing to the
        // figure.
        if (hits.cv.wait_for(lock, std::chrono::seconds(60), [&] { return hits.times.size() > before; }))
            ms = std::chrono::duration<double, std::milli>(hits.times[before] - start).count();
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return ms;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // For an even count this is the upper of the two middle values. The list must not be empty.
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // Child modes are handled before any server or scratch folder is set up.
    if (argc == 3 && std::string_view(argv[1]) == "--anchor") return run_anchor(argv[2]);
    if (argc == 3 && std::string_view(argv[1]) == "--launcher")
        pennon_launcher::run(std::string(argv[2]), std::nullopt, {}, "8.1.0 (bench)");
    // Text that isn't a number gives 0 from atoi and is raised to 1 round, which keeps the
    // medians' lists non-empty.
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;

    // Declared before the server, which holds a handler referring to it, so that it is destroyed
    // after the server.
    Hits hits;
    pennon_launcher::testing::PageServer server([&](const pennon_launcher::testing::Request& r) {
        if (r.path == "/loaded") {
            std::lock_guard lock(hits.m);
            hits.times.push_back(Clock::now());
            hits.cv.notify_all();
            return pennon_launcher::testing::Response{204, "text/plain", "", {}};
        }
        if (r.path == "/") return pennon_launcher::testing::Response{200, "text/html; charset=utf-8", BENCH_PAGE, {}};
        return pennon_launcher::testing::Response{404, "text/plain", "", {}};
    });
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string page = server.base() + "/";
    fs::path scratch = fs::temp_directory_path() / ("pennon-launcher-bench-" + std::to_string(::getpid()));

    // One of each first, untimed: the system's own caches warm for both.
    one_start(self, "--anchor", page, hits, scratch);
    one_start(self, "--launcher", page, hits, scratch);
    std::vector<double> anchor, launcher;
    for (int i = 0; i < rounds; ++i) {
        anchor.push_back(one_start(self, "--anchor", page, hits, scratch));
        launcher.push_back(one_start(self, "--launcher", page, hits, scratch));
    }
    fs::remove_all(scratch);
    // -1 is stored as is, so an exact comparison finds it. One failed start voids the run, since
    // -1 would sort first and pull the median down.
    if (std::find(anchor.begin(), anchor.end(), -1.0) != anchor.end() ||
        std::find(launcher.begin(), launcher.end(), -1.0) != launcher.end()) {
        std::puts("a start never reached its page's load");
        return 1;
    }
    double a = median(anchor), l = median(launcher);
    std::printf("start to the page's load, median of %d (ms): launcher %.1f, tiny WebKitGTK program %.1f, ratio %.2f\n",
                rounds, l, a, l / a);
    return 0;
}
