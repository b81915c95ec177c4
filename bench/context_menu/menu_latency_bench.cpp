// The right-click menu's open latency: from a right click sent through XTest
// to the menu's pixels in the X server's framebuffer (polled with XGetImage
// just below the pointer), then Escape until the pixels are back. Measured
// for `pennon` playing a still movie and for a bare GtkMenu popped on a
// right press (gtk_menu_anchor), in turns, in the same run; medians and the
// ratio are printed.
// Usage (under xvfb-run): menu_latency_bench MOVIE [OPENS]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

pid_t spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", 0x1 /* O_WRONLY */, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", 0x1, 0);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    return failed ? -1 : pid;
}

std::optional<Window> window_named(Display* d, Window under, const char* name) {
    Window root_back, parent;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, under, &root_back, &parent, &children, &count)) return std::nullopt;
    std::optional<Window> found;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* title = nullptr;
        if (XFetchName(d, children[i], &title) && title) {
            if (std::strstr(title, name)) found = children[i];
            XFree(title);
        }
        if (!found) found = window_named(d, children[i], name);
    }
    if (children) XFree(children);
    return found;
}

struct Region {
    int x, y, w, h;
};

std::vector<unsigned long> pixels(Display* d, const Region& r) {
    XImage* image = XGetImage(d, DefaultRootWindow(d), r.x, r.y, r.w, r.h, AllPlanes, ZPixmap);
    std::vector<unsigned long> out;
    if (!image) return out;
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) out.push_back(XGetPixel(image, x, y));
    XDestroyImage(image);
    return out;
}

std::size_t differing(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
}

// Polls until `changed` says the region turned (or turned back); the ms taken, negative on a timeout.
template <class F>
double poll_region(Display* d, const Region& r, Clock::time_point t0, F changed) {
    while (ms_since(t0) < 5000) {
        if (changed(pixels(d, r))) return ms_since(t0);
    }
    return -1;
}

// A window that goes between finding and using it (a start-up window made
// again) is found again rather than ending the run.
int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Subject {
    const char* name;
    pid_t pid = -1;
    Window window = 0;
    int x = 0, y = 0;
    std::vector<double> opens;
};

bool find_window(Display* d, Subject& s, const char* title) {
    const auto t0 = Clock::now();
    while (ms_since(t0) < 60000) {
        if (auto w = window_named(d, DefaultRootWindow(d), title)) {
            XWindowAttributes a;
            if (XGetWindowAttributes(d, *w, &a) && a.map_state == IsViewable) {
                Window child;
                XTranslateCoordinates(d, *w, DefaultRootWindow(d), 0, 0, &s.x, &s.y, &child);
                s.window = *w;
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// One open and close: the latency of the open, negative when the menu never showed.
double open_once(Display* d, const Subject& s) {
    const int px = s.x + 60, py = s.y + 60;
    XTestFakeMotionEvent(d, -1, px, py, 0);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // Below and right of the pointer, where both menus draw their rows.
    const Region r{px + 10, py + 4, 60, 24};
    const auto before = pixels(d, r);
    const auto t0 = Clock::now();
    XTestFakeButtonEvent(d, 3, True, 0);
    XTestFakeButtonEvent(d, 3, False, 0);
    XFlush(d);
    const double opened = poll_region(d, r, t0, [&](const auto& now) { return differing(now, before) > 20; });
    const KeyCode escape = XKeysymToKeycode(d, XK_Escape);
    XTestFakeKeyEvent(d, escape, True, 0);
    XTestFakeKeyEvent(d, escape, False, 0);
    XFlush(d);
    (void)poll_region(d, r, Clock::now(), [&](const auto& now) { return differing(now, before) == 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return opened;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: menu_latency_bench MOVIE [OPENS]\n");
        return 2;
    }
    const std::string movie = argv[1];
    const int opens = argc > 2 ? std::atoi(argv[2]) : 50;
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "no X display: run under xvfb-run\n");
        return 1;
    }
    XSetErrorHandler(ignore_x_errors);
    const auto home = std::filesystem::temp_directory_path() / ("menu-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    // One at a time on the screen: the pennon window first, then the anchor.
    Subject subjects[2] = {{"pennon"}, {"gtk menu"}};
    subjects[0].pid = spawn({PENNON_EXE, movie});
    const std::string title = std::filesystem::path(movie).filename().string();
    if (subjects[0].pid < 0 || !find_window(d, subjects[0], title.c_str())) {
        std::fprintf(stderr, "pennon's window never showed\n");
        return 1;
    }
    subjects[1].pid = spawn({GTK_MENU_ANCHOR});
    if (subjects[1].pid < 0 || !find_window(d, subjects[1], "gtk menu anchor")) {
        std::fprintf(stderr, "the anchor's window never showed\n");
        return 1;
    }
    // Side by side: the anchor moved clear of pennon's window.
    XMoveWindow(d, subjects[1].window, subjects[0].x + 500, subjects[0].y);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (!find_window(d, subjects[0], title.c_str()) || !find_window(d, subjects[1], "gtk menu anchor")) {
        std::fprintf(stderr, "a window went\n");
        return 1;
    }
    // Let pennon's first frames and the GUI's fonts settle before timing.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    (void)open_once(d, subjects[0]);
    (void)open_once(d, subjects[1]);
    int missed = 0;
    for (int i = 0; i < opens; ++i)
        for (auto& s : subjects) {
            const double ms = open_once(d, s);
            if (ms < 0) ++missed;
            else s.opens.push_back(ms);
        }
    for (auto& s : subjects) {
        kill(s.pid, SIGTERM);
        waitpid(s.pid, nullptr, 0);
    }
    XCloseDisplay(d);
    std::filesystem::remove_all(home);
    const double ours = median(subjects[0].opens), anchor = median(subjects[1].opens);
    std::printf(
        "menu open latency over %d opens (click to pixels): pennon median %.2f ms (%zu opens), "
        "GtkMenu median %.2f ms (%zu opens), ratio %.2f, %d opens missed\n",
        opens, ours, subjects[0].opens.size(), anchor, subjects[1].opens.size(), anchor > 0 ? ours / anchor : 0.0,
        missed);
    return missed > 0 ? 1 : 0;
}
