#pragma once
// What the video benchmarks share: a checksum sink, process CPU time, and
// ffmpeg decoding a file to null on one thread with its own -benchmark times
// (which leave out its start-up).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "video/backend.hpp"

namespace video_bench {

struct Sink final : pennon_video::PictureSink {
    void take(const pennon_video::BitmapView& p) override { checksum += p.data[p.data.size() / 3]; }
    unsigned checksum = 0;
};

struct Times {
    double wall = 0;
    double cpu = 0;
};

inline double cpu_now() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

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

}  // namespace video_bench
