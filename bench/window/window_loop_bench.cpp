// The window loop's own CPU time per tick beside the CPU renderer's drawing of
// the frame that tick shows, one run, one raster thread (PENNON_RASTER_THREAD=0,
// PENNON_RASTER_THREADS=1), so that all of it is the main thread's CPU time.
// Each tick: a pointer move and a key press pushed through SDL, the turn that
// handles them and ticks the player, and the turn that redraws and presents a
// 550x400 picture through the GUI controller (the hybrid renderer's CPU picture
// uploaded to its movie view, composed with the GUI on the GPU, presented).
// The clock is a manual one moved a frame
// per tick, so nothing waits.
//   loop = the turns' thread CPU time less the render's (Player::render_at:
//          the stage's command list and the CPU renderer drawing it, with
//          its writing of the drawn rectangles into the window's surface);
//   draw = the render's thread CPU time.
// Loop and draw come from a pass that times the render only; the present and
// the player's tick from a second pass that also times those (four more
// system calls a tick, so its loop is a little higher).
// Run under xvfb-run: xvfb-run -a build/release/bench/window/window_loop_bench
#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "desktop/event_loop.hpp"
#include "desktop/global_preferences.hpp"
#include "desktop/window/main_window.hpp"
#include "desktop/window/window_session.hpp"
#include "platform/clock.hpp"
#include "swfbuild/swf_builder.hpp"

namespace {

double thread_ms() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

swfbuild::ShapeBuilder blob(std::uint16_t id, int kind) {
    const swfbuild::Rgba a{static_cast<std::uint8_t>(40 + kind * 20), 90, 200, 255};
    const swfbuild::Rgba b{250, static_cast<std::uint8_t>(220 - kind * 15), 30, 230};
    const std::int32_t r = 500 + kind * 80;
    swfbuild::ShapeBuilder s(3, id);
    s.bounds({-r, r, -r, r});
    const auto fit = swfbuild::Matrix::scale(2.0 * r / 32768, 2.0 * r / 32768);
    const auto f = s.fill(kind % 2 ? swfbuild::Fill::linear({{0, a}, {255, b}}, fit)
                                   : swfbuild::Fill::radial({{0, b}, {255, a}}, fit));
    s.move_to(r, 0).fill1(f).curve_to(0, r, -r, 0).curve_to(-r, 0, 0, -r).curve_to(0, -r, r, 0).curve_to(r, 0, 0, r);
    return s;
}

// 550x400 at 30 fps: 40 gradient blobs moving every frame, 30 frames.
std::vector<std::uint8_t> movie() {
    swfbuild::MovieBuilder mb(8);
    mb.stage(550, 400).frame_rate(30);
    mb.background({255, 255, 255, 255});
    for (int k = 0; k < 8; ++k) mb.define_shape(blob(static_cast<std::uint16_t>(1 + k), k));
    for (int f = 0; f < 30; ++f) {
        for (int i = 0; i < 40; ++i) {
            swfbuild::Place p;
            p.depth = static_cast<std::uint16_t>(1 + i);
            if (f == 0) p.id = static_cast<std::uint16_t>(1 + i % 8);
            else p.move = true;
            const double a = (f * 12 + i * 9) * 3.14159265 / 180;
            p.matrix = swfbuild::Matrix::translate(
                static_cast<std::int32_t>(20 * (275 + 220 * std::cos(a) * ((i % 5) + 1) / 5)),
                static_cast<std::int32_t>(20 * (200 + 160 * std::sin(a) * ((i % 7) + 1) / 7)));
            mb.place(p);
        }
        mb.show_frame();
    }
    return mb.build();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures {
    double loop = 0, present = 0, draw = 0, tick = 0;
    std::uint64_t frames = 0, presents = 0;
    std::string driver;
};

Figures measure(const std::filesystem::path& movie, pennon_window::CpuFigures figures) {
    pennon_platform::ManualClock clock;
    const auto home = std::filesystem::temp_directory_path() / ("window-loop-bench-" + std::to_string(getpid()));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    pennon_desktop::Opt opt;
    opt.config = home;
    opt.cache_directory = home / "cache";
    opt.movie = *pennon_url::Url::parse("file://" + movie.string());
    auto prefs = pennon_desktop::GlobalPreferences::load(opt);
    if (!prefs) {
        std::fprintf(stderr, "no preferences\n");
        std::exit(1);
    }
    auto queue = std::make_shared<pennon_desktop::EventQueue>();
    auto opened = pennon_window::WindowSession::start(*prefs, *queue);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error().error.message().c_str());
        std::exit(1);
    }
    pennon_window::MainWindow& w = (*opened)->window();
    w.set_cpu_figures(figures);
    const std::uint32_t id = w.window_id();
    auto& counts = w.schedule().counts;

    constexpr int kWarm = 30, kMeasured = 300;
    std::vector<double> loop_ms, draw_ms, present_ms, tick_ms;
    for (int t = 0; t < kWarm + kMeasured; ++t) {
        SDL_Event move{};
        move.type = SDL_MOUSEMOTION;
        move.motion.windowID = id;
        move.motion.x = 100 + t % 200;
        move.motion.y = 100 + t % 150;
        SDL_PushEvent(&move);
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.windowID = id;
        key.key.keysym.sym = SDLK_a;
        SDL_PushEvent(&key);
        clock.advance(std::chrono::microseconds(33'334));
        const auto presents = counts.presents;
        const double render_before = w.player().render_cpu_ms();
        const double present_before = w.present_cpu_ms();
        const double tick_before = w.player().tick_cpu_ms();
        const double t0 = thread_ms();
        // The tick's turn, then the redraw's turn.
        for (int turns = 0; turns < 4 && counts.presents == presents; ++turns) w.turn(std::chrono::milliseconds(0));
        const double total = thread_ms() - t0;
        const double render = w.player().render_cpu_ms() - render_before;
        if (t < kWarm) continue;
        loop_ms.push_back(total - render);
        draw_ms.push_back(render);
        present_ms.push_back(w.present_cpu_ms() - present_before);
        tick_ms.push_back(w.player().tick_cpu_ms() - tick_before);
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    Figures out{median(loop_ms),   median(present_ms), median(draw_ms),         median(tick_ms),
                counts.frames_run, counts.presents,    driver ? driver : "none"};
    opened->reset();
    std::filesystem::remove_all(home);
    return out;
}

}  // namespace

int main() {
    setenv("PENNON_RASTER_THREAD", "0", 1);
    setenv("PENNON_RASTER_THREADS", "1", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const auto bytes = movie();
    const auto path =
        std::filesystem::temp_directory_path() / ("window-loop-bench-" + std::to_string(getpid()) + ".swf");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::printf("550x400, 40 moving gradient shapes, 300 ticks measured, one raster thread, drawn through the GUI\n");
    const Figures f = measure(path, pennon_window::CpuFigures::Render);
    const Figures parts = measure(path, pennon_window::CpuFigures::All);
    std::filesystem::remove(path);
    std::printf("\nSDL video driver %s (second pass %s)\n", f.driver.c_str(), parts.driver.c_str());
    // SDL quietly takes another video driver (offscreen) when X can't be
    // opened again, as seen on a loaded machine.
    if (f.driver != parts.driver) {
        std::printf("the passes ran on different video drivers: no figures, run again\n");
        return 1;
    }
    std::printf("loop  (events, scheduling, present): %.3f ms median CPU per tick\n", f.loop);
    std::printf("  of which the present: %.3f ms (second pass, loop there %.3f ms)\n", parts.present, parts.loop);
    std::printf("  of which the player's tick (the movie's frame): %.3f ms (second pass)\n", parts.tick);
    std::printf("draw  (render_at: stage + CPU raster): %.3f ms median CPU per tick\n", f.draw);
    std::printf("loop / draw: %.3f (goal at most 0.1); loop + draw %.3f ms\n", f.loop / f.draw, f.loop + f.draw);
    std::printf("frames run %llu, pictures presented %llu\n", static_cast<unsigned long long>(f.frames),
                static_cast<unsigned long long>(f.presents));
    return 0;
}
