// Decodes every frame of four Sorenson H.263 streams (640x360 test pattern,
// 480x272 high motion, 320x240 test pattern, 640x480 high motion) to YUV
// planes, beside `ffmpeg -threads 1` decoding the same file to null (its own
// -benchmark times, which leave out its start-up), rounds interleaved. CPU time is the figure to read on a busy
// machine; wall time is printed beside it.
// Usage: video_bench [rounds] [stream.flv]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench/video/ffmpeg_anchor.hpp"
#include "video/software/decoder/h263.hpp"
#include "video/software/tests/flv_frames.hpp"

namespace {

using video_bench::best;
using video_bench::cpu_now;
using video_bench::ffmpeg;
using video_bench::median;
using video_bench::Sink;
using video_bench::Times;

Times ours(const std::vector<video_test::VideoTag>& tags, unsigned* checksum) {
    auto start = std::chrono::steady_clock::now();
    double cpu_start = cpu_now();
    pennon_video_software::decoder::h263::H263Decoder d(pennon_video::VideoDeblocking::None);
    Sink sink;
    for (const auto& t : tags) {
        if (!d.decode_frame_dyn(pennon_video::EncodedFrame{pennon_video::VideoCodec::H263, t.payload, 0}, sink)) {
            std::fprintf(stderr, "decode failed\n");
            std::exit(1);
        }
    }
    *checksum = sink.checksum;
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), cpu_now() - cpu_start};
}

void run(const std::string& path, int rounds) {
    auto tags = video_test::video_tags(video_test::read_file(path));
    std::vector<double> aw, ac, bw, bc, ratios;
    unsigned checksum = 0;
    for (int i = 0; i < rounds; ++i) {
        Times a = ours(tags, &checksum);
        Times b = ffmpeg(path);
        aw.push_back(a.wall), ac.push_back(a.cpu), bw.push_back(b.wall), bc.push_back(b.cpu);
        ratios.push_back(a.cpu / b.cpu);
    }
    std::printf("%s\n", path.c_str());
    std::printf("frames %zu, rounds %d (medians)\n", tags.size(), rounds);
    std::printf("ours:   cpu %.1f ms, wall %.1f ms\n", median(ac) * 1e3, median(aw) * 1e3);
    std::printf("ffmpeg: cpu %.1f ms, wall %.1f ms (-threads 1)\n", median(bc) * 1e3, median(bw) * 1e3);
    std::printf("ratio ours/ffmpeg: cpu %.2f, wall %.2f (checksum %u)\n", median(ac) / median(bc),
                median(aw) / median(bw), checksum);
    // Neighbouring runs share the machine's load, so the median of per-round
    // ratios is steadier on a busy machine than the ratio of medians.
    std::printf("median of per-round cpu ratios: %.2f\n", median(ratios));
    // The least time of each is the one least disturbed by other work.
    std::printf("best rounds: ours cpu %.1f ms, ffmpeg cpu %.1f ms, ratio %.2f\n\n", best(ac) * 1e3, best(bc) * 1e3,
                best(ac) / best(bc));
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    if (argc > 2) {
        run(argv[2], rounds);
        return 0;
    }
    for (const char* path : {VIDEO_BENCH_STREAM, VIDEO_BENCH_MOTION, VIDEO_BENCH_SMALL, VIDEO_BENCH_LARGE_MOTION})
        run(path, rounds);
    return 0;
}
