// BitmapData from AS3: setPixel32 then getPixel32 over 1024 x 1024 pixels in
// the headless player, beside node --jitless doing the same premultiply and
// reciprocal-table arithmetic on a Uint32Array, in the same run; and the
// throughput of 64 whole-bitmap fillRects and copyPixels (a copy, and a blend
// of a transparent source onto an opaque target). The player's figure is the
// time of the frame that does the work less that of the same frame without
// it. Each side runs seven times (the machine is shared), the best counts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/common/node_runs.hpp"
#include "core/avm2/flash/avm2_side.hpp"
#include "core/loading/tests/headless.hpp"

namespace {

// Seconds of the second frame (the first enterFrame, which does the work).
double frame_seconds(const std::string& swf) {
    pennon_loading::testing::HeadlessOptions options;
    options.movie = swf;
    options.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
    options.trace = [](std::string_view) {};
    auto opened = pennon_loading::testing::Headless::open(options);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error().c_str());
        return -1;
    }
    auto& h = **opened;
    h.step();
    const auto t0 = std::chrono::steady_clock::now();
    h.step();
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(t1 - t0).count();
}

double best_work(const std::string& name, double base) {
    double best = 1e9;
    for (int i = 0; i < 7; ++i) {
        const double t = frame_seconds(std::string(BENCH_MOVIES) + "/" + name);
        if (t < 0) return -1;
        best = std::min(best, t);
    }
    return std::max(best - base, 1e-9);
}

}  // namespace

int main() {
    double base = 1e9;
    for (int i = 0; i < 7; ++i)
        base = std::min(base, frame_seconds(std::string(BENCH_MOVIES) + "/BenchBitmapBase.swf"));
    if (base < 0 || base > 1e8) return 1;
    const double pixels = best_work("BenchBitmapPixels.swf", base);
    std::string line;
    const double node = bench_node::best_of_three(NODE_PROGRAM, NODE_SCRIPT, "", line);
    const double fill = best_work("BenchBitmapFill.swf", base);
    const double copy = best_work("BenchBitmapCopy.swf", base);
    const double blend = best_work("BenchBitmapBlend.swf", base);
    if (pixels < 0 || node < 0 || fill < 0 || copy < 0 || blend < 0) return 1;
    const double mpix = 64.0 * 1024 * 1024 / 1e6;
    std::printf("setPixel32 then getPixel32 over 1024 x 1024: pennon %.4f s, node --jitless %.4f s, ratio %.2f\n",
                pixels, node, pixels / node);
    std::printf("64 fillRects of 1024 x 1024: %.4f s, %.0f Mpixel/s\n", fill, mpix / fill);
    std::printf("64 copyPixels of 1024 x 1024: copy %.4f s, %.0f Mpixel/s; blend onto opaque %.4f s, %.0f Mpixel/s\n",
                copy, mpix / copy, blend, mpix / blend);
    return 0;
}
