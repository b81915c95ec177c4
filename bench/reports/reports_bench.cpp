// The log part and body of a user report, from a 64 MiB log:
//   pennon — send::log_tail of the file, then reportnow::payload with it;
//   anchor — `tail -c 4194304 FILE | gzip -6 > /dev/null`.
// Alternately, ROUNDS times (the file is in the page cache for both);
// medians and the ratio are printed.
// Usage: reports_bench [ROUNDS]
#include "desktop/reports/payload.hpp"
#include "desktop/reports/send.hpp"

#include <fmt/format.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Engine records, game output and continuations, with home folders, file
// URLs and query tokens in them.
void write_log(const std::filesystem::path& p, std::size_t size) {
    std::string block;
    for (int i = 0; block.size() < 65536; ++i) {
        int m = (i / 60) % 60, s = i % 60;
        block += fmt::format(
            "2024-05-01T10:{:02}:{:02}.123Z  INFO pennon_core::loader: Loaded SWF: "
            "file:///home/pat/Games/level{}.swf?session=T{} ({} bytes)\n",
            m, s, i, i, 1000 + i);
        block += fmt::format("2024-05-01T10:{:02}:{:02}.123Z  WARN pennon_render: frame {} took 18 ms in /home/pat/x\n",
                             m, s, i);
        block += fmt::format(
            "2024-05-01T10:{:02}:{:02}.123Z  INFO avm_trace: fetching https://cdn.test/d.json?auth=T{}\n", m, s, i);
        block +=
            fmt::format("2024-05-01T10:{:02}:{:02}.123Z  INFO pennon_core: Frames go to the GPU ({})\n", m, s, i % 5);
        block += "  continuation with /Users/pat/secret\n";
    }
    std::ofstream out(p, std::ios::binary);
    for (std::size_t written = 0; written < size; written += block.size())
        out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), size - written)));
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
    char tmpl[] = "/tmp/pennon_reports_bench_XXXXXX";
    std::filesystem::path dir = ::mkdtemp(tmpl);
    std::filesystem::path log = dir / "game.log";
    write_log(log, 64u << 20);
    pennon_reports::Report report;
    report.game = "gearsong";
    report.reason = "slow";
    report.app = {"8.1.0", "abc", "linux"};
    std::string anchor = fmt::format("tail -c 4194304 '{}' | gzip -6 > /dev/null", log.string());
    std::vector<double> ours, theirs;
    std::size_t body_bytes = 0;
    for (int r = 0; r < rounds; ++r) {
        auto t0 = Clock::now();
        pennon_reports::ManualParts parts;
        parts.log_digest = pennon_reports::send::log_tail(log);
        auto body = pennon_reports::reportnow::payload(report, parts, "0123456789abcdef0123456789abcdef").to_json();
        auto t1 = Clock::now();
        body_bytes = body.size();
        if (std::system(anchor.c_str()) != 0) return 1;
        auto t2 = Clock::now();
        ours.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        theirs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    std::filesystem::remove_all(dir);
    double a = median(ours), b = median(theirs);
    std::printf("log_tail+payload: %.1f ms (body %zu bytes)\ntail|gzip -6:     %.1f ms\nratio: %.2fx (goal <= 1.5x)\n",
                a, body_bytes, b, a / b);
    return 0;
}
