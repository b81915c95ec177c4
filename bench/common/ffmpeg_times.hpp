#pragma once
// The decode benchmarks' anchor: `ffmpeg -threads 1` decoding a file to null,
// with its own -benchmark times (which leave out its start-up), and the
// process's CPU clock to set beside them.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace bench_ffmpeg {

struct Times {
    double wall = 0;
    double cpu = 0;
};

inline double cpu_now() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// CPU is user plus system time; both -1 when ffmpeg gave no figures.
inline Times ffmpeg(const std::string& path) {
    std::string cmd = std::string("ffmpeg -hide_banner -nostdin -threads 1 -benchmark -i ") + path + " -f null - 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {-1, -1};
    char line[512];
    Times t{-1, -1};
    while (std::fgets(line, sizeof line, p)) {
        if (const char* r = std::strstr(line, "rtime=")) t.wall = std::atof(r + 6);
        if (const char* u = std::strstr(line, "utime=")) t.cpu = std::atof(u + 6);
        if (const char* s = std::strstr(line, "stime=")) t.cpu += std::atof(s + 6);
    }
    pclose(p);
    return t;
}

inline double best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace bench_ffmpeg
