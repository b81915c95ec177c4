// Text grown by appends, each movie run in a child process of its own so that
// its peak RSS is its own:
// - a TextField grown by 10,000 lines of 65 characters through appendText
//   (not wrapping, wrapping, and a chat log scrolled to its last line after
//   each one), replaceText at the end, text +=, htmlText set to a page the
//   script extends itself and htmlText +=, beside pango laying out the final
//   text once (python3 with gi Pango) in the same run;
// - 120 million characters built by s += piece and by haxe's StringBuf,
//   beside node --jitless building the same string.
// The player's time is the movie's frame less that of the movie that only
// builds the lines (or runs the loop); best of three.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/log_writer.hpp"
#include "bench/common/node_runs.hpp"
#include "core/avm2/flash/avm2_side.hpp"
#include "core/loading/tests/headless.hpp"

namespace {

struct Run {
    double seconds = -1;
    double peak_mb = 0;
};

// The movie's first frame in a child process: wall seconds and peak RSS.
Run run_movie(const std::string& swf) {
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        pennon_loading::testing::HeadlessOptions options;
        options.movie = swf;
        options.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
        auto opened = pennon_loading::testing::Headless::open(options);
        if (!opened) _exit(1);
        (*opened)->step();
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    const auto t1 = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(t1 - t0).count(), usage.ru_maxrss / 1024.0};
}

Run best_of_three(const std::string& swf) {
    Run best;
    for (int i = 0; i < 3; ++i) {
        const Run r = run_movie(swf);
        if (r.seconds < 0) return r;
        if (best.seconds < 0 || r.seconds < best.seconds) best.seconds = r.seconds;
        best.peak_mb = std::max(best.peak_mb, r.peak_mb);
    }
    return best;
}

// pango's seconds for a final text at `width` pixels (0: no wrapping).
double pango_seconds(const char* file, int width) {
    const std::string cmd = std::string(PYTHON3) + " " + BENCH_PROGRAMS + "/pango_text.py " + BENCH_MOVIES + "/" +
                            file + " " + std::to_string(width);
    double best = 1e9;
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
        char buf[128] = {};
        if (!p || !fgets(buf, sizeof buf, p.get())) return -1;
        const std::string line = buf;
        best = std::min(best, std::stod(line.substr(line.find(' ') + 1)));
    }
    return best;
}

}  // namespace

int main() {
    pennon::log::remove_writer(pennon::log::standard_output_writer());
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const std::string dir = BENCH_MOVIES;
    // The final text, for pango.
    {
        std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen((dir + "/grow.txt").c_str(), "w"), std::fclose);
        if (!f) return 1;
        for (int i = 0; i < 10000; ++i)
            std::fprintf(f.get(), "line %d the quick brown fox jumps over the lazy dog once again\n", i);
    }
    const double pango_plain = pango_seconds("grow.txt", 0), pango_wrap = pango_seconds("grow.txt", 400);
    if (pango_plain < 0 || pango_wrap < 0) return 1;
    const Run base = best_of_three(dir + "/grow_base.swf");
    if (base.seconds < 0) return 1;
    std::printf("10,000 lines of 65 characters; pango lays out the final text in %.3f s (%.3f s wrapping at 400 px)\n",
                pango_plain, pango_wrap);
    std::printf("%-26s %10s %10s %10s\n", "field grown by", "pennon s", "ratio", "peak MB");
    const struct {
        const char* mode;
        const char* name;
        bool wraps;
    } fields[] = {
        {"nowrap", "appendText", false},
        {"wrap", "appendText, wrapping", true},
        {"chat", "appendText, chat log", true},
        {"replace", "replaceText at the end", false},
        {"plus", "text +=", false},
        {"page", "htmlText = a kept page", false},
        {"html", "htmlText +=", false},
    };
    for (const auto& f : fields) {
        const Run r = best_of_three(dir + "/grow_" + f.mode + ".swf");
        if (r.seconds < 0) return 1;
        const double s = r.seconds - base.seconds;
        std::printf("%-26s %10.3f %10.2f %10.1f\n", f.name, s, s / (f.wraps ? pango_wrap : pango_plain), r.peak_mb);
    }
    std::printf("base movie %.3f s, %.1f MB\n\n", base.seconds, base.peak_mb);

    const Run loop = best_of_three(dir + "/string_base.swf");
    if (loop.seconds < 0) return 1;
    std::printf("120 million characters by appends (final string 114 MiB narrow)\n");
    std::printf("%-26s %10s %10s %10s %12s\n", "built by", "pennon s", "node s", "ratio", "peak MB");
    for (const char* which : {"plus", "buf"}) {
        const Run r = best_of_three(dir + "/string_" + which + ".swf");
        std::string line;
        const double node =
            bench_node::best_of_three(NODE_PROGRAM, std::string(BENCH_PROGRAMS) + "/string_grow.js", which, line);
        if (r.seconds < 0 || node < 0) return 1;
        const double s = r.seconds - loop.seconds;
        std::printf("%-26s %10.3f %10.3f %10.2f %12.1f\n", std::string(which) == "buf" ? "StringBuf" : "s += piece", s,
                    node, s / node, r.peak_mb);
    }
    std::printf("loop movie %.3f s, %.1f MB\n", loop.seconds, loop.peak_mb);
    return 0;
}
