// Decodes generated 640x480 (40 x 30 macroblocks) VP6 streams of 300 frames to
// YUV planes on one thread, beside `ffmpeg -threads 1` decoding the same files
// to null (its own -benchmark times), rounds interleaved. The streams' bodies
// are random decisions, so entropy decoding weighs more than in real video.
// Usage: vp6_bench [rounds] [stream name, to run that one alone]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "bench/video/ffmpeg_anchor.hpp"
#include "testlib/vp6gen/vp6_generator.hpp"
#include "video/software/decoder/vp6.hpp"

namespace {

using video_bench::best;
using video_bench::cpu_now;
using video_bench::ffmpeg;
using video_bench::median;
using video_bench::Sink;
using video_bench::Times;

Times ours(const std::vector<vp6gen::Frame>& frames, bool alpha, unsigned* checksum) {
    auto start = std::chrono::steady_clock::now();
    double cpu_start = cpu_now();
    pennon_video_software::decoder::vp6::Vp6Decoder d(alpha, 640, 480);
    Sink sink;
    for (const auto& f : frames) {
        const auto codec = alpha ? pennon_video::VideoCodec::Vp6WithAlpha : pennon_video::VideoCodec::Vp6;
        if (!d.decode_frame_dyn(pennon_video::EncodedFrame{codec, f.data, 0}, sink)) {
            std::fprintf(stderr, "decode failed\n");
            std::exit(1);
        }
    }
    *checksum = sink.checksum;
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), cpu_now() - cpu_start};
}

const char* g_only = nullptr;

void run(const char* name, vp6gen::StreamOptions o, int rounds) {
    if (g_only && std::strcmp(g_only, name) != 0) return;
    const auto frames = vp6gen::generate(o);
    const auto flv = vp6gen::write_flv(frames, o);
    const std::string path = std::string("/tmp/vp6_bench_") + name + ".flv";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(flv.data()), static_cast<std::streamsize>(flv.size()));
    std::vector<double> aw, ac, bw, bc, ratios;
    unsigned checksum = 0;
    for (int i = 0; i < rounds; ++i) {
        Times a = ours(frames, o.alpha, &checksum);
        Times b = ffmpeg(path);
        aw.push_back(a.wall), ac.push_back(a.cpu), bw.push_back(b.wall), bc.push_back(b.cpu);
        ratios.push_back(a.cpu / b.cpu);
    }
    std::remove(path.c_str());
    std::printf("%s: %zu frames, %zu bytes, rounds %d (medians)\n", name, frames.size(), flv.size(), rounds);
    std::printf("ours:   cpu %.1f ms, wall %.1f ms\n", median(ac) * 1e3, median(aw) * 1e3);
    std::printf("ffmpeg: cpu %.1f ms, wall %.1f ms (-threads 1)\n", median(bc) * 1e3, median(bw) * 1e3);
    std::printf("median of per-round cpu ratios ours/ffmpeg: %.2f (checksum %u)\n", median(ratios), checksum);
    // The least time of each is the one least disturbed by other work.
    std::printf("best rounds: ours cpu %.1f ms, ffmpeg cpu %.1f ms, ratio %.2f\n\n", best(ac) * 1e3, best(bc) * 1e3,
                best(ac) / best(bc));
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    if (argc > 2) g_only = argv[2];
    vp6gen::StreamOptions o;
    o.seed = 4242;
    o.mb_w = 40;
    o.mb_h = 30;
    o.frames = 300;
    o.key_interval = 30;
    o.quant_min = 20;
    o.quant_max = 40;
    o.profile = 3;
    o.version = 6;
    run("vp6_bool", o, rounds);
    o.coefficients = vp6gen::Coefficients::Huffman;
    run("vp6_huffman", o, rounds);
    o.coefficients = vp6gen::Coefficients::Bool;
    o.alpha = true;
    run("vp6a_bool", o, rounds);
    return 0;
}
