// Time from spawning a process to its first picture on screen:
//   floor  — this program again with --floor: an SDL window, a Vulkan device
//            and swap chain on it (lavapipe here), the harness's first frame
//            of the demo written into the first picture and presented;
//   pennon — the demo movie, until pennon logs its start-up line at the
//            first frame shown.
// Both are timed the same way (spawn to the line read from the child's
// pipe), alternately, ROUNDS times; medians and the ratio are printed.
// Other builds of pennon given after ROUNDS take their turns in each round
// too (an old and a new build measured alike), each with its own median.
// Usage (under xvfb-run): startup_bench [ROUNDS [PENNON...]]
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
#include <optional>
#include <string>
#include <vector>

#include "core/loading/tests/headless.hpp"
#include "render/webgpu/webgpu.hpp"
// Xlib's macros (None, Status) come after the GPU layer's names.
#include <SDL_syswm.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The floor: an SDL window, a Vulkan device and swap chain on it through the
// GPU layer, the harness's first frame (raw r, g, b, a at `raw`) written into
// the first swap-chain picture and presented. "shown" once the GPU has done it.
int floor_failed(const char* what) {
    std::fprintf(stderr, "floor: %s\n", what);
    return 1;
}

int floor_child(const char* raw, std::uint32_t width, std::uint32_t height) {
    using namespace pennon_webgpu;
    std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
    if (FILE* f = std::fopen(raw, "rb")) {
        const std::size_t got = std::fread(pixels.data(), 1, pixels.size(), f);
        std::fclose(f);
        if (got != pixels.size()) return floor_failed("the frame's pixels");
    } else {
        return floor_failed("the frame's file");
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return floor_failed(SDL_GetError());
    SDL_Window* w = SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, static_cast<int>(width),
                                     static_cast<int>(height), SDL_WINDOW_SHOWN);
    if (!w) return floor_failed(SDL_GetError());
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (!SDL_GetWindowWMInfo(w, &wm) || wm.subsystem != SDL_SYSWM_X11) return floor_failed("no X11 window");
    InstanceDescriptor id;
    id.backends = api_bit(Api::Vulkan);
    id.window_surfaces = true;
    Instance instance = Instance::create(id);
    auto surface = Surface::create(instance, WindowHandle{wm.info.x11.display, wm.info.x11.window});
    if (!surface) return floor_failed(surface.error().describe().c_str());
    Adapter adapter = instance.request_adapter({PowerPreference::HighPerformance, false, surface->compatible()});
    if (!adapter) return floor_failed("no adapter");
    DeviceDescriptor dd;
    dd.required_limits = adapter.limits();
    auto device = adapter.request_device(dd);
    if (!device) return floor_failed(device.error().describe().c_str());
    auto& [dev, queue] = *device;
    const SurfaceCapabilities caps = surface->capabilities(adapter);
    const bool bgra =
        std::find(caps.formats.begin(), caps.formats.end(), TextureFormat::Rgba8Unorm) == caps.formats.end();
    if (bgra)
        for (std::size_t i = 0; i < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
    SurfaceConfiguration config;
    config.usage = TextureRenderAttachment | TextureCopyDst;
    config.format = bgra ? TextureFormat::Bgra8Unorm : TextureFormat::Rgba8Unorm;
    config.color_space = ColorSpace::Srgb;
    config.width = width;
    config.height = height;
    surface->configure(dev, config);
    const SurfaceTexture frame = surface->get_current_texture();
    if (!frame.texture) return floor_failed("no swap-chain picture");
    queue.write_texture({frame.texture, 0, {}}, pixels, {0, width * 4, height}, {width, height, 1});
    surface->present();
    dev.poll(true);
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
    if (argc > 4 && std::strcmp(argv[1], "--floor") == 0)
        return floor_child(argv[2], static_cast<std::uint32_t>(std::atoi(argv[3])),
                           static_cast<std::uint32_t>(std::atoi(argv[4])));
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

    // The harness's first frame of the demo, as raw pixels for the floor.
    const auto frames = home / "harness";
    const std::string harness =
        std::string(HARNESS_EXE) + " " + DEMO_MOVIE + " 1 " + frames.string() + " >/dev/null 2>&1";
    std::uint32_t fw = 0, fh = 0;
    std::optional<std::vector<std::uint8_t>> first;
    if (std::system(harness.c_str()) == 0) first = pennon_loading::testing::read_png(frames / "frame_0001.png", fw, fh);
    if (!first) {
        std::fprintf(stderr, "the harness made no first frame\n");
        return 1;
    }
    const auto raw = (home / "first_frame.rgba").string();
    if (FILE* f = std::fopen(raw.c_str(), "wb")) {
        std::fwrite(first->data(), 1, first->size(), f);
        std::fclose(f);
    }
    const std::string ws = std::to_string(fw), hs = std::to_string(fh);

    std::vector<std::string> builds{PENNON_EXE};
    for (int a = 2; a < argc; ++a) builds.emplace_back(argv[a]);
    std::vector<double> floor_ms;
    std::vector<std::vector<double>> pennon_ms(builds.size());
    std::string line;
    for (int i = 0; i < rounds; ++i) {
        const double f = time_to_line({self, "--floor", raw, ws, hs}, "shown", nullptr);
        if (f < 0) {
            std::fprintf(stderr, "round %d: no picture from the floor\n", i + 1);
            return 1;
        }
        floor_ms.push_back(f);
        std::printf("round %d: floor %.1f ms", i + 1, f);
        // The builds take turns in another order each round.
        for (std::size_t k = 0; k < builds.size(); ++k) {
            const std::size_t b = (k + static_cast<std::size_t>(i)) % builds.size();
            const double p = time_to_line({builds[b], DEMO_MOVIE}, "Startup, since the process started", &line);
            if (p < 0) {
                std::fprintf(stderr, "\nround %d: no picture from %s\n", i + 1, builds[b].c_str());
                return 1;
            }
            pennon_ms[b].push_back(p);
            std::printf(", pennon%s first frame %.1f ms", b == 0 ? "" : (" " + std::to_string(b)).c_str(), p);
        }
        std::printf("\n");
    }
    std::filesystem::remove_all(home);
    const double fm = median(floor_ms);
    std::printf("last start-up line: %s\n", line.c_str());
    for (std::size_t b = 0; b < builds.size(); ++b) {
        const double pm = median(pennon_ms[b]);
        std::printf("median of %d: floor %.1f ms, pennon%s first frame %.1f ms, ratio %.2f (goal <= 1.2)\n", rounds, fm,
                    b == 0 ? "" : (" " + std::to_string(b) + " (" + builds[b] + ")").c_str(), pm, pm / fm);
    }
    return 0;
}
