// 100,000 events dispatched to two AS3 listeners in the headless harness,
// beside node --jitless dispatching new Event("x") to two EventTarget
// listeners, in the same run. The interpreter's figure is the run of the
// movie less the run of the same movie with no dispatches (set-up and
// loading); node times its own loop. Each side runs five times, the best
// counts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "harness.hpp"

namespace {

double run_seconds(const std::string& swf, std::string& line) {
    const auto t0 = std::chrono::steady_clock::now();
    const avm2_run::Outcome out = avm2_run::run_swf(swf);
    const auto t1 = std::chrono::steady_clock::now();
    line = out.uncaught.empty() && !out.lines.empty() ? out.lines.back() : "failed: " + out.uncaught;
    return std::chrono::duration<double>(t1 - t0).count();
}

double node_seconds(std::string& line) {
    const std::string cmd = std::string(NODE_PROGRAM) + " --jitless " + BENCH_JS + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    char buf[256] = {};
    if (!p || !fgets(buf, sizeof buf, p.get())) return -1;
    line = buf;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return std::stod(line.substr(line.rfind(' ') + 1));
}

}  // namespace

int main() {
    const std::string dir = BENCH_MOVIES;
    double pennon = 1e9, node = 1e9;
    std::string line, base_line, node_line;
    for (int i = 0; i < 5; ++i) {
        const double full = run_seconds(dir + "/BenchEvents.swf", line);
        const double base = run_seconds(dir + "/BenchEventsBase.swf", base_line);
        pennon = std::min(pennon, full - base);
        node = std::min(node, node_seconds(node_line));
    }
    std::printf("pennon: %s  %.4f s\nnode --jitless: %s\n", line.c_str(), pennon, node_line.c_str());
    std::printf("dispatch of 100,000 events to two listeners: pennon %.4f s, node --jitless %.4f s, ratio %.2f\n",
                pennon, node, pennon / node);
    return 0;
}
