// 2,000 Sprites moved, rotated and faded each frame plus one Graphics redraw
// of 500 segments: the script time of 300 frames in the headless player,
// beside node --jitless running the same haxe source compiled to JavaScript
// (plain objects, drawing commands pushed into arrays), in the same run.
// The player's figure is the time its frames took to run (no drawing) less
// that of the same movie whose handler does nothing; node times its own
// loop. Each side runs nine times (the machine is shared), the best counts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "core/avm2/flash/avm2_side.hpp"
#include "core/loading/tests/headless.hpp"

namespace {

constexpr int kFrames = 300;

// Seconds the frames after the first took to run: the first builds the
// Sprites.
double run_seconds(const std::string& swf) {
    pennon_loading::testing::HeadlessOptions options;
    options.movie = swf;
    options.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
    auto opened = pennon_loading::testing::Headless::open(options);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error().c_str());
        return -1;
    }
    auto& h = **opened;
    h.step();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) h.step();
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(t1 - t0).count();
}

double node_seconds() {
    const std::string cmd = std::string(NODE_PROGRAM) + " --jitless " + BENCH_MOVIES + "/bench_motion.js 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    char buf[256] = {};
    if (!p || !fgets(buf, sizeof buf, p.get())) return -1;
    std::string line = buf;
    return std::stod(line.substr(line.rfind(' ') + 1));
}

}  // namespace

int main() {
    const std::string dir = BENCH_MOVIES;
    double pennon = 1e9, base_best = 1e9, node = 1e9;
    for (int i = 0; i < 9; ++i) {
        const double full = run_seconds(dir + "/BenchMotion.swf");
        const double base = run_seconds(dir + "/BenchMotionBase.swf");
        if (full < 0 || base < 0) return 1;
        pennon = std::min(pennon, full - base);
        base_best = std::min(base_best, base);
        node = std::min(node, node_seconds());
    }
    std::printf("300 frames of 2,000 Sprites moved, rotated and faded and a 500-segment redraw:\n");
    std::printf("pennon script time %.4f s (frames without the work: %.4f s), node --jitless %.4f s, ratio %.2f\n",
                pennon, base_best, node, pennon / node);
    return 0;
}
