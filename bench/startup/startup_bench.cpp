// Time from spawning a process to its first picture on screen:
//   floor  — this program again with --floor: SDL_Init, an empty window
//            created and shown (its first expose);
//   pennon — the demo movie, until pennon logs its start-up line at the
//            first frame shown.
// Both are timed the same way (spawn to the line read from the child's
// pipe), alternately, ROUNDS times; medians and the ratio are printed.
// Usage (under xvfb-run): startup_bench [ROUNDS]
#include <SDL.h>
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
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

int floor_child() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* w =
        SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 400, 300, SDL_WINDOW_SHOWN);
    if (!w) return 1;
    SDL_Event e;
    while (SDL_WaitEvent(&e))
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) break;
    std::printf("shown\n");
    std::fflush(stdout);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}

// Spawns argv with stdout and stderr on a pipe; the milliseconds until a line
// containing `marker` arrives (negative when it never does), then SIGTERM.
double time_to_line(std::vector<std::string> args, const char* marker, std::string* line_out) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 2);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const auto t0 = Clock::now();
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) return -1;
    close(fds[1]);
    double ms = -1;
    std::string buffer;
    char chunk[4096];
    for (;;) {
        ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n <= 0) break;
        buffer.append(chunk, static_cast<std::size_t>(n));
        auto at = buffer.find(marker);
        if (at != std::string::npos) {
            ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            auto end = buffer.find('\n', at);
            if (line_out) *line_out = buffer.substr(at, end == std::string::npos ? std::string::npos : end - at);
            break;
        }
    }
    kill(pid, SIGTERM);
    while (read(fds[0], chunk, sizeof chunk) > 0) {}
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&fa);
    return ms;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--floor") == 0) return floor_child();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // The player's settings and logs go to a folder of their own.
    const auto home = std::filesystem::temp_directory_path() / ("pennon_startup_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();

    std::vector<double> floor_ms, pennon_ms;
    std::string line;
    for (int i = 0; i < rounds; ++i) {
        const double f = time_to_line({self, "--floor"}, "shown", nullptr);
        const double p = time_to_line({PENNON_EXE, DEMO_MOVIE}, "Startup, since the process started", &line);
        if (f < 0 || p < 0) {
            std::fprintf(stderr, "round %d: no picture (floor %.1f ms, pennon %.1f ms)\n", i + 1, f, p);
            return 1;
        }
        floor_ms.push_back(f);
        pennon_ms.push_back(p);
        std::printf("round %d: floor %.1f ms, pennon first frame %.1f ms\n", i + 1, f, p);
    }
    std::filesystem::remove_all(home);
    const double fm = median(floor_ms), pm = median(pennon_ms);
    std::printf("last start-up line: %s\n", line.c_str());
    std::printf("median of %d: floor %.1f ms, pennon first frame %.1f ms, ratio %.2f (goal <= 3)\n", rounds, fm, pm,
                pm / fm);
    return 0;
}
