// AVM1 movies in the shape the Flash compilers give them (programs/movies.py:
// fib(25) calling itself by name, 10^6 steps on timeline variables, the same
// loop in registers, a 10^5-element NUMERIC sort, 2x10^5 string appends,
// 2^19 appends of a 64-unit piece), each
// run as the root movie of the headless player, beside the same program under
// `node --jitless` in the same run. The player's figure is the step that runs
// the movie's frame less the step of the same frame without the timed work
// (the headless player's clock is a fake one, so the movie's own getTimer
// does not move); each is the best of three, five rounds taken in turn with
// node's best of three. The best of the rounds and the median round's ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/log_writer.hpp"
#include "bench/common/node_runs.hpp"
#include "core/avm1/player_side.hpp"
#include "core/loading/tests/headless.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// The seconds of the first frame's step; its last trace line in `trace`.
double first_step_seconds(const std::string& path, std::string* trace) {
    pennon_loading::testing::HeadlessOptions o;
    o.movie = path;
    o.avm1 = [] { return std::make_unique<pennon_core::avm1::PlayerAvm1Side>(); };
    o.trace = [trace](std::string_view line) {
        if (trace) *trace = line;
    };
    auto h = pennon_loading::testing::Headless::open(o);
    if (!h) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), h.error().c_str());
        return -1;
    }
    const auto t0 = Clock::now();
    (*h)->step();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

}  // namespace

// Given program names, runs only those.
int main(int argc, char** argv) {
    // The players' start-up lines would bury the table.
    pennon::log::remove_writer(pennon::log::standard_output_writer());
    const char* programs[] = {"fib", "loop_timeline", "loop_registers", "sort", "append", "append_long"};
    std::printf("%-16s %10s %16s %8s %8s\n", "program", "player s", "node --jitless s", "ratio", "median");
    for (const char* name : programs) {
        if (argc > 1 &&
            std::find_if(argv + 1, argv + argc, [&](const char* a) { return std::string(a) == name; }) == argv + argc)
            continue;
        const std::string movie = std::string(BENCH_MOVIES) + "/" + name;
        std::string trace, node_line;
        std::vector<double> ratios;
        double ours_best = 1e9, node_best = 1e9;
        for (int round = 0; round < 5; ++round) {
            double best = 1e9, base = 1e9;
            for (int i = 0; i < 3; ++i) {
                best = std::min(best, first_step_seconds(movie + ".swf", &trace));
                base = std::min(base, first_step_seconds(movie + "_base.swf", nullptr));
            }
            const double ours = std::max(best - base, 1e-6);
            const double node =
                bench_node::best_of_three(NODE_PROGRAM, std::string(BENCH_PROGRAMS) + "/bench.js", name, node_line);
            ours_best = std::min(ours_best, ours);
            node_best = std::min(node_best, node);
            ratios.push_back(ours / node);
        }
        std::sort(ratios.begin(), ratios.end());
        std::printf("%-16s %10.4f %16.4f %8.2f %8.2f   (%s | %s)\n", name, ours_best, node_best, ours_best / node_best,
                    ratios[2], trace.c_str(), node_line.c_str());
        std::fflush(stdout);
    }
    return 0;
}
