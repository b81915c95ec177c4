// Decodes every frame of a 600-frame 640x360 Sorenson H.263 stream to YUV
// planes, beside `ffmpeg -threads 1` decoding the same file to null (its own
// -benchmark real time, which leaves out its start-up), rounds interleaved.
// Usage: video_bench [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "video/software/decoder/h263.hpp"
#include "video/software/tests/flv_frames.hpp"

namespace {

struct Sink final : pennon_video::PictureSink {
    void take(const pennon_video::BitmapView& p) override { checksum += p.data[p.data.size() / 3]; }
    unsigned checksum = 0;
};

double ours(const std::vector<video_test::VideoTag>& tags, unsigned* checksum) {
    auto start = std::chrono::steady_clock::now();
    pennon_video_software::decoder::h263::H263Decoder d(pennon_video::VideoDeblocking::None);
    Sink sink;
    for (const auto& t : tags) {
        if (!d.decode_frame_dyn(pennon_video::EncodedFrame{pennon_video::VideoCodec::H263, t.payload, 0}, sink)) {
            std::fprintf(stderr, "decode failed\n");
            std::exit(1);
        }
    }
    *checksum = sink.checksum;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double ffmpeg() {
    std::string cmd = std::string("ffmpeg -hide_banner -nostdin -threads 1 -benchmark -i ") + VIDEO_BENCH_STREAM +
                      " -f null - 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char line[512];
    double rtime = -1;
    while (std::fgets(line, sizeof line, p)) {
        if (const char* r = std::strstr(line, "rtime=")) rtime = std::atof(r + 6);
    }
    pclose(p);
    return rtime;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    auto tags = video_test::video_tags(video_test::read_file(VIDEO_BENCH_STREAM));
    std::vector<double> a, b;
    unsigned checksum = 0;
    for (int i = 0; i < rounds; ++i) {
        a.push_back(ours(tags, &checksum));
        b.push_back(ffmpeg());
    }
    double ma = median(a), mb = median(b);
    std::printf("frames %zu, rounds %d (medians)\n", tags.size(), rounds);
    std::printf("ours:   %.1f ms (%.0f frames/s)\n", ma * 1e3, tags.size() / ma);
    std::printf("ffmpeg: %.1f ms (%.0f frames/s), -threads 1\n", mb * 1e3, tags.size() / mb);
    std::printf("ratio ours/ffmpeg: %.2f (checksum %u)\n", ma / mb, checksum);
    return 0;
}
