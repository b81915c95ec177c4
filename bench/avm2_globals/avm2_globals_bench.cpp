// One haxe program over the top-level library's hot members, run by the
// interpreter beside the same source compiled to JavaScript under
// `node --jitless`, in the same run. Both sides time each part themselves
// and write "part checksum seconds" (the movie through trace, at the
// millisecond resolution of its Date). Each side runs BENCH_ROUNDS times; the
// best time of each part counts.
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "harness.hpp"

namespace {

constexpr int kRounds = BENCH_ROUNDS;
// The program (BENCH_PROGRAM: its movie and its -js build) and its parts.
std::vector<std::string> parts() {
    std::vector<std::string> out;
    std::string all = BENCH_PARTS;
    for (size_t at = 0; at <= all.size();) {
        const size_t comma = std::min(all.find(',', at), all.size());
        out.push_back(all.substr(at, comma - at));
        at = comma + 1;
    }
    return out;
}

struct Best {
    std::map<std::string, double> seconds;
    std::map<std::string, std::string> checksum;

    void take(const std::string& line) {
        const size_t a = line.find(' '), b = line.rfind(' ');
        if (a == std::string::npos || a == b) return;
        const std::string part = line.substr(0, a);
        const double s = std::stod(line.substr(b + 1));
        seconds[part] = seconds.count(part) ? std::min(seconds[part], s) : s;
        checksum[part] = line.substr(a + 1, b - a - 1);
    }
};

bool pennon_round(Best& best) {
    const avm2_run::Outcome out = avm2_run::run_swf(std::string(BENCH_MOVIES) + "/" + BENCH_PROGRAM + ".swf");
    if (!out.uncaught.empty()) {
        std::fprintf(stderr, "uncaught: %s\n", out.uncaught.c_str());
        return false;
    }
    for (const std::string& line : out.lines) best.take(line);
    return true;
}

bool node_round(Best& best) {
    const std::string cmd =
        std::string(NODE_PROGRAM) + " --jitless " + BENCH_MOVIES + "/" + BENCH_PROGRAM + ".js 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    if (!p) return false;
    char buf[256];
    while (fgets(buf, sizeof buf, p.get())) {
        std::string line = buf;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        best.take(line);
    }
    return true;
}

}  // namespace

int main() {
    Best ours, node;
    for (int round = 0; round < kRounds; ++round)
        if (!pennon_round(ours) || !node_round(node)) return 1;
    std::printf("%-15s %10s %16s %7s   checksums (pennon | node)\n", "part", "pennon s", "node --jitless s", "ratio");
    double total_ours = 0, total_node = 0;
    for (const std::string& part : parts()) {
        const double o = ours.seconds[part], n = node.seconds[part];
        total_ours += o;
        total_node += n;
        std::printf("%-15s %10.4f %16.4f %7.2f   (%s | %s)\n", part.c_str(), o, n, o / n, ours.checksum[part].c_str(),
                    node.checksum[part].c_str());
    }
    std::printf("%-15s %10.4f %16.4f %7.2f\n", "total", total_ours, total_node, total_ours / total_node);
    return 0;
}
