#pragma once
// The benchmarks' node anchor: a script run under `node --jitless` whose one
// line of output ends in its time in seconds; one run, or the best of three.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace bench_node {

// One run's seconds; -1 when node gave no line.
inline double run_once(const std::string& node, const std::string& script, const char* which, std::string& line) {
    const std::string cmd = node + " --jitless " + script + " " + which + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    char buf[256] = {};
    if (!p || !fgets(buf, sizeof buf, p.get())) return -1;
    line = buf;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    const size_t sp = line.rfind(' ');
    return std::stod(line.substr(sp + 1));
}

// -1 when node gave no line.
inline double best_of_three(const std::string& node, const std::string& script, const char* which, std::string& line) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const double t = run_once(node, script, which, line);
        if (t < 0) return -1;
        best = std::min(best, t);
    }
    return best;
}

}  // namespace bench_node
