// One haxe program over the top-level library's hot members, run by the
// interpreter beside the same source compiled to JavaScript under
// `node --jitless`, in the same run. The interpreter runs one movie per part;
// a part's time is that movie's less the movie that only builds the inputs
// (machine set-up, loading, the input arrays). node times each part itself.
// Each side runs five times; the best counts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "harness.hpp"

namespace {

constexpr int kRounds = 5;
const char* const kParts[] = {"sort_floats", "sort_strings", "split_join", "vector", "math", "to_fixed"};

double run_seconds(const std::string& part, std::string& line) {
    const auto t0 = std::chrono::steady_clock::now();
    const avm2_run::Outcome out = avm2_run::run_swf(std::string(BENCH_MOVIES) + "/BenchGlobals_" + part + ".swf");
    const auto t1 = std::chrono::steady_clock::now();
    line = out.uncaught.empty() && !out.lines.empty() ? out.lines.back() : "failed: " + out.uncaught;
    return std::chrono::duration<double>(t1 - t0).count();
}

// Lines "part checksum seconds", one per part.
bool node_round(std::map<std::string, double>& best, std::map<std::string, std::string>& lines) {
    const std::string cmd = std::string(NODE_PROGRAM) + " --jitless " + BENCH_MOVIES + "/bench_globals.js 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    if (!p) return false;
    char buf[256];
    while (fgets(buf, sizeof buf, p.get())) {
        std::string line = buf;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        const size_t a = line.find(' '), b = line.rfind(' ');
        if (a == std::string::npos || a == b) continue;
        const std::string part = line.substr(0, a);
        const double s = std::stod(line.substr(b + 1));
        best[part] = best.count(part) ? std::min(best[part], s) : s;
        lines[part] = line.substr(0, b);
    }
    return true;
}

}  // namespace

int main() {
    std::map<std::string, double> ours, node;
    std::map<std::string, std::string> ours_lines, node_lines;
    double base = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        std::string line;
        base = std::min(base, run_seconds("none", line));
        for (const char* part : kParts) {
            const double s = run_seconds(part, ours_lines[part]);
            ours[part] = ours.count(part) ? std::min(ours[part], s) : s;
        }
        if (!node_round(node, node_lines)) return 1;
    }
    std::printf("%-13s %10s %16s %7s   checksums (pennon | node)\n", "part", "pennon s", "node --jitless s", "ratio");
    double total_ours = 0, total_node = 0;
    for (const char* part : kParts) {
        const double o = std::max(0.0, ours[part] - base), n = node[part];
        total_ours += o;
        total_node += n;
        std::printf("%-13s %10.4f %16.4f %7.2f   (%s | %s)\n", part, o, n, o / n, ours_lines[part].c_str(),
                    node_lines[part].c_str());
    }
    std::printf("%-13s %10.4f %16.4f %7.2f   (inputs and set-up alone: %.4f s)\n", "total", total_ours, total_node,
                total_ours / total_node, base);
    return 0;
}
