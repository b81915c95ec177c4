// A 200 MB binary URLLoader load through the whole player (the headless
// player with the network navigator and the real AS3 machine, playing a haxe
// movie) beside curl from the same local server. Each run is a process of its
// own under /usr/bin/time -v, taken in turns, five each; prints every run and
// the best: the load's time (the movie's load() to its complete event, curl's
// whole transfer), the process's wall time, its peak resident memory, and the
// player's growth above the idle player against the body.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/avm2/flash/avm2_side.hpp"
#include "core/loading/tests/headless.hpp"
#include "frontend-utils/navigator/tests/test_server.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

long rss_kib() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("VmRSS:")) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// The child: plays the movie until it traces its end; prints
// "idle_kib load_seconds complete LENGTH".
int play(const char* movie, const char* url) {
    pennon_navigator::testing::Fixture f;
    pennon_navigator::NavigatorSettings s;
    s.base_url = *pennon_url::Url::parse(url);
    pennon_loading::testing::HeadlessOptions o;
    o.movie = movie;
    o.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
    o.parameters = {{"url", url}};
    o.navigator = [&] { return f.make(s); };
    long idle = 0;
    Clock::time_point started{};
    double took = 0;
    std::string end;
    bool summed = false;
    o.trace = [&](std::string_view line) {
        if (line == "start") {
            idle = rss_kib();
            started = Clock::now();
        } else if (line.starts_with("complete ")) {
            took = std::chrono::duration<double>(Clock::now() - started).count();
            end = line;
        } else if (line.starts_with("sum ")) {
            summed = true;
        } else {
            end = line;
            summed = true;
        }
    };
    auto opened = pennon_loading::testing::Headless::open(o);
    if (!opened) {
        std::fprintf(stderr, "the movie didn't open: %s\n", opened.error().c_str());
        return 1;
    }
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!summed && Clock::now() < deadline) {
        // Frames at the movie's rate, as a player runs them; the complete
        // event is sent as the load ends, between frames.
        f.ex.run_until([&] { return summed; }, std::chrono::milliseconds(33));
        if (!summed) (*opened)->step();
    }
    std::printf("%ld %.4f %s\n", idle, took, end.c_str());
    return end.starts_with("complete ") ? 0 : 1;
}

struct Run {
    double load = 0, wall = 0;
    long peak_kib = 0, idle_kib = 0;
    std::string said;
};

// "Elapsed (wall clock) time (h:mm:ss or m:ss): 0:00.41" and the peak.
void read_time(const std::string& report, Run& r) {
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        if (auto at = line.find("Maximum resident set size (kbytes): "); at != std::string::npos)
            r.peak_kib = std::strtol(line.c_str() + at + 36, nullptr, 10);
        if (auto at = line.find("Elapsed (wall clock) time"); at != std::string::npos) {
            std::string t = line.substr(line.rfind(' ') + 1);
            double total = 0;
            std::size_t from = 0;
            for (std::size_t colon; (colon = t.find(':', from)) != std::string::npos; from = colon + 1)
                total = total * 60 + std::strtod(t.c_str() + from, nullptr);
            r.wall = total * 60 + std::strtod(t.c_str() + from, nullptr);
        }
    }
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The run's figures; none when the command failed.
std::optional<Run> timed(const std::vector<std::string>& argv, const fs::path& dir) {
    const fs::path out = dir / "out", err = dir / "time";
    std::string cmd = "/usr/bin/time -v -o " + err.string();
    for (const auto& a : argv) cmd += " '" + a + "'";
    cmd += " > " + out.string();
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n%s", cmd.c_str(), slurp(out).c_str());
        return std::nullopt;
    }
    Run r;
    read_time(slurp(err), r);
    r.said = slurp(out);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == "--play") return play(argv[2], argv[3]);
    constexpr std::size_t big = 200'000'000;
    char templ[] = "/tmp/urlloader-bench-XXXXXX";
    const fs::path dir = mkdtemp(templ);
    struct Removed {
        fs::path dir;
        ~Removed() { fs::remove_all(dir); }
    } removed{dir};
    pennon_navigator::testing::TestServer server;
    const std::string url = server.http("/big?size=" + std::to_string(big));
    std::vector<Run> ours, curls;
    for (int i = 0; i < 5; ++i) {
        auto played = timed({fs::read_symlink("/proc/self/exe").string(), "--play", BIG_LOAD_MOVIE, url}, dir);
        if (!played) return 1;
        Run p = *played;
        // The player's log shares the output: its figures are the last line.
        const auto last = p.said.find_last_of('\n', p.said.size() - 2);
        std::istringstream said(last == std::string::npos ? p.said : p.said.substr(last + 1));
        std::string word, length;
        said >> p.idle_kib >> p.load >> word >> length;
        if (word != "complete" || length != std::to_string(big)) {
            std::fprintf(stderr, "the movie said: %s\n", p.said.c_str());
            return 1;
        }
        auto curled = timed({"curl", "-s", "-o", "/dev/null", "-w", "%{time_total} %{size_download}", url}, dir);
        if (!curled) return 1;
        Run c = *curled;
        std::istringstream csaid(c.said);
        std::size_t got = 0;
        csaid >> c.load >> got;
        if (got != big) return 1;
        std::printf(
            "run %d: player load %.3f s, wall %.2f s, peak %ld MB (idle %ld MB, growth %.2fx the body); "
            "curl %.3f s, wall %.2f s, peak %ld MB\n",
            i + 1, p.load, p.wall, p.peak_kib / 1024, p.idle_kib / 1024,
            double(p.peak_kib - p.idle_kib) * 1024.0 / double(big), c.load, c.wall, c.peak_kib / 1024);
        std::fflush(stdout);
        ours.push_back(p);
        curls.push_back(c);
    }
    auto by_load = [](const Run& a, const Run& b) { return a.load < b.load; };
    const Run& p = *std::min_element(ours.begin(), ours.end(), by_load);
    const Run& c = *std::min_element(curls.begin(), curls.end(), by_load);
    long growth = 0;
    for (const Run& r : ours) growth = std::max(growth, r.peak_kib - r.idle_kib);
    std::printf("best of five: player %.3f s (%.0f MB/s), curl %.3f s (%.0f MB/s): time %.2fx curl's (goal <= 1.25)\n",
                p.load, double(big) / 1e6 / p.load, c.load, double(big) / 1e6 / c.load, p.load / c.load);
    std::printf("peak growth above the idle player, largest of five: %.2fx the body (goal <= 1.5)\n",
                double(growth) * 1024.0 / double(big));
    return 0;
}
