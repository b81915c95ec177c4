// The headless harness on a 1920x1080 writer movie: 500 shapes (solid boxes
// and gradient blobs of 10 kinds), every one moved and turned by a
// PlaceObject2 in each of 600 frames, played on the fake clock at the
// movie's rate with one raster thread (PENNON_RASTER_THREADS=1). Per frame:
//   run   = the player's tick: the frame's timeline tags and display list;
//   build = Player::render_at up to submit_frame: the command list;
//   draw  = the raster thread drawing that frame (waited for after submit).
// Prints the median and mean of each and the ratio (run + build) / draw.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/loading/tests/headless.hpp"
#include "swfbuild/swf_builder.hpp"

namespace {

// Builds a movie in memory, writes it to a temporary file, opens that in the headless player and
// times its frames one by one. movie() defines the shapes and places them using the matrices from
// at(), which depend only on shape and frame number, so every run plays the same content. main
// collects the durations timed_frame reports and reduces them with figures().
constexpr int kWidth = 1920, kHeight = 1080, kShapes = 500, kKinds = 10, kFrames = 600;

// Turns and evenly scales a shape about its grid place. Scale and rotation are 16.16 fixed point
// and offsets are twips, 20 to a pixel. Shape 0 at frame 0 has t = 0 and s = 0.8, which gives a =
// 52429, b = 0, tx = 700 and ty = 800, or 35 by 40 pixels.
swfbuild::Matrix at(int shape, int frame) {
    const double t = frame * 0.05 + shape * 0.37;
    const double r = t * 0.5;
    const double s = 0.8 + 0.3 * std::sin(t);
    swfbuild::Matrix m;
    m.a = static_cast<std::int32_t>(std::lround(std::cos(r) * s * 65536.0));
    m.b = static_cast<std::int32_t>(std::lround(std::sin(r) * s * 65536.0));
    // With c = -b and d = a the matrix holds no skew, only a turn and a scale between 0.5 and 1.1.
    m.c = -m.b;
    m.d = m.a;
    // 25 columns by 20 rows hold the 500 shapes: shape 499 sits in column 24, row 19, around
    // (36700, 20450) twips, inside the 38400 by 21600 stage.
    m.tx = static_cast<std::int32_t>((shape % 25) * 1500 + 700 + 400 * std::sin(t));
    m.ty = static_cast<std::int32_t>((shape / 25) * 1050 + 500 + 300 * std::cos(t));
    return m;
}

std::vector<std::uint8_t> movie() {
    swfbuild::MovieBuilder mb(10);
    mb.stage(kWidth, kHeight).frame_rate(60).compression(swfbuild::Compression::Zlib);
    mb.background({240, 240, 240, 255});
    for (int k = 0; k < kKinds; ++k) {
        swfbuild::ShapeBuilder s(3, static_cast<std::uint16_t>(k + 1));
        s.bounds({-600, 600, -600, 600});
        // The factors keep each channel within a byte up to the last kind: at k = 9 this is 220
        // and 65, and the blue below is 235.
        const swfbuild::Rgba c{static_cast<std::uint8_t>(40 + k * 20), static_cast<std::uint8_t>(200 - k * 15), 90,
                               220};
        const swfbuild::Rgba d{30, 60, static_cast<std::uint8_t>(100 + k * 15), 255};
        // Fill goes by k % 3 and outline by k % 2, independently, so kind 2 is a box with a radial
        // gradient and kind 3 a solid blob.
        auto fill = k % 3 == 0 ? s.fill(swfbuild::Fill::solid(c))
                    : k % 3 == 1
                        ? s.fill(swfbuild::Fill::linear({{0, c}, {255, d}}, swfbuild::Matrix::scale(0.04, 0.04)))
                        : s.fill(swfbuild::Fill::radial({{0, d}, {255, c}}, swfbuild::Matrix::scale(0.04, 0.04)));
        if (k % 2 == 0) {
            // Edges are relative to the pen. The four lines add up to zero, which closes the box
            // at its starting corner.
            s.move_to(-500, -400).fill1(fill).line_to(1000, 0).line_to(0, 800).line_to(-1000, 0).line_to(0, -800);
        } else {
            s.move_to(500, 0)
                .fill1(fill)
                .curve_to(0, 500, -500, 0)
                .curve_to(-500, 0, 0, -500)
                .curve_to(0, -500, 500, 0)
                .curve_to(500, 0, 0, 500);
        }
        mb.define_shape(s);
    }
    for (int f = 0; f < kFrames; ++f) {
        for (int i = 0; i < kShapes; ++i) {
            swfbuild::Place p;
            p.depth = static_cast<std::uint16_t>(i + 1);
            // Frame 0 puts a character at each depth, and later frames only move what is there, so
            // the display list stays at 500 objects. Shape 10 wraps round to id 1.
            if (f == 0) p.id = static_cast<std::uint16_t>(i % kKinds + 1);
            else p.move = true;
            p.matrix = at(i, f);
            mb.place(p);
        }
        mb.show_frame();
    }
    return mb.build();
}

struct Figures {
    double median, mean;
};
Figures figures(std::vector<double> v) {
    double sum = 0;
    for (double x : v) sum += x;
    std::sort(v.begin(), v.end());
    // The list must not be empty. The 590 samples kept by main give index 295, the upper of the
    // two middle values.
    return {v[v.size() / 2], sum / static_cast<double>(v.size())};
}

}  // namespace

int main() {
    // Set before the player is opened, and the last argument replaces a value inherited from the
    // environment.
    setenv("PENNON_RASTER_THREADS", "1", 1);
    const auto path =
        std::filesystem::temp_directory_path() / ("pennon_harness_bench_" + std::to_string(::getpid()) + ".swf");
    {
        const auto bytes = movie();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the player opens the path.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        std::printf("movie: %d shapes moving over %d frames, %zu bytes (zlib)\n", kShapes, kFrames, bytes.size());
    }
    pennon_loading::testing::HeadlessOptions o;
    o.movie = path;
    o.width = kWidth;
    o.height = kHeight;
    auto h = pennon_loading::testing::Headless::open(o);
    // Removed ahead of the error check, so a failed open leaves no file behind either.
    std::filesystem::remove(path);
    if (!h) {
        std::fprintf(stderr, "%s\n", h.error().c_str());
        return 1;
    }
    std::vector<double> run, build, draw, player;
    for (int f = 0; f < kFrames; ++f) {
        const auto t = (*h)->timed_frame(nullptr);
        auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
        if (f < 10) continue;  // the first frames tessellate the shapes
        run.push_back(ms(t.run));
        build.push_back(ms(t.build));
        draw.push_back(ms(t.draw));
        // Summed per frame because medians don't add: runs of 1, 2, 9 and builds of 9, 2, 1 each
        // have median 2, yet their sums 10, 4, 10 have median 10.
        player.push_back(ms(t.run) + ms(t.build));
    }
    const auto r = figures(run), b = figures(build), d = figures(draw), p = figures(player);
    std::printf("per frame over %zu frames (ms)      median    mean\n", run.size());
    std::printf("  run (timeline, display list)   %7.3f %7.3f\n", r.median, r.mean);
    std::printf("  build (command list)           %7.3f %7.3f\n", b.median, b.mean);
    std::printf("  player work (run + build)      %7.3f %7.3f\n", p.median, p.mean);
    std::printf("  draw (one raster thread)       %7.3f %7.3f\n", d.median, d.mean);
    std::printf("player work / draw: %.3f (median), %.3f (mean); goal <= 0.2\n", p.median / d.median, p.mean / d.mean);
    std::printf("frames run: %llu\n", static_cast<unsigned long long>((*h)->frames_run()));
    return 0;
}
