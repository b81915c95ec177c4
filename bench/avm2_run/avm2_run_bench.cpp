// haxe programs run by the interpreter beside the same programs in
// JavaScript run by `node --jitless`, in the same run: naive fib(30), a
// 10^7-iteration integer loop, 2x10^5 one-character string appends and
// 1.3x10^7 ByteArray bytes by index (a Uint8Array in JavaScript).
// Each side runs three times; the best time counts. Each side times its own
// work by its own clock (the movie by getTimer, in whole milliseconds), so
// neither counts its start; the interpreter's whole run, with setting up the
// machine and loading the movie, is shown beside it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include "bench/common/node_runs.hpp"

#include "harness.hpp"

namespace {

struct Times {
    double movie = 1e9;  // by the movie's own clock
    double whole = 1e9;  // the run with its setting up
};

// The seconds a line "name result seconds" ends in; -1 without them.
double seconds_of(const std::string& line) {
    const size_t sp = line.rfind(' ');
    if (sp == std::string::npos) return -1;
    char* end = nullptr;
    const double s = std::strtod(line.c_str() + sp + 1, &end);
    return end && *end == 0 ? s : -1;
}

Times best_of_three(const std::string& swf, std::string& line) {
    Times best;
    for (int i = 0; i < 3; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        const avm2_run::Outcome out = avm2_run::run_swf(swf);
        const auto t1 = std::chrono::steady_clock::now();
        line = out.uncaught.empty() && !out.lines.empty() ? out.lines.back() : "failed: " + out.uncaught;
        const double movie = seconds_of(line);
        if (movie < 0) return Times{-1, -1};
        best.movie = std::min(best.movie, movie);
        best.whole = std::min(best.whole, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

double node_best_of_three(const char* which, std::string& line) {
    return bench_node::best_of_three(NODE_PROGRAM, BENCH_JS, which, line);
}

}  // namespace

// Given a program name (fib, loop, append, bytes), runs only that one.
int main(int argc, char** argv) {
    const struct {
        const char* movie;
        const char* js;
    } cases[] = {{"BenchFib", "fib"}, {"BenchLoop", "loop"}, {"BenchAppend", "append"}, {"BenchBytes", "bytes"}};
    std::printf("%-12s %12s %16s %8s %14s\n", "program", "pennon s", "node --jitless s", "ratio", "whole run s");
    for (const auto& c : cases) {
        if (argc > 1 && std::string(argv[1]) != c.js) continue;
        std::string ours_line, node_line;
        const Times ours = best_of_three(std::string(BENCH_MOVIES) + "/" + c.movie + ".swf", ours_line);
        const double node = node_best_of_three(c.js, node_line);
        std::printf("%-12s %12.4f %16.4f %8.2f %14.4f   (%s | %s)\n", c.js, ours.movie, node, ours.movie / node,
                    ours.whole, ours_line.c_str(), node_line.c_str());
    }
    return 0;
}
