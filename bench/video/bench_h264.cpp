// H.264 FLVs decoded by the decoder the player gives the stream (libavcodec
// for every profile, as the external backend chooses), every picture handed over to a sink and the held-back ones
// flushed at the end, beside `ffmpeg -threads 1` decoding the same file to null
// (its own -benchmark times), rounds interleaved. CPU time is the figure to
// read on a busy machine.
// Usage: h264_bench [--library openh264|libavcodec] [rounds] [file.flv ...]
// (--library: that library whatever the profile, to compare the two).
//        h264_bench [--library ...] --once file.flv   (one decode, for timing the whole process)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/video/ffmpeg_anchor.hpp"
#include "video/external/decoder/avcodec_h264.hpp"
#include "video/external/decoder/h264.hpp"
#include "video/software/tests/flv_frames.hpp"

namespace {

using video_bench::best;
using video_bench::cpu_now;
using video_bench::median;
using video_bench::Sink;
using video_bench::Times;
namespace ext = pennon_video_external::decoder;

struct Stream {
    std::vector<std::uint8_t> record;
    std::vector<std::vector<std::uint8_t>> frames;
};

Stream read_stream(const std::string& path) {
    Stream s;
    for (auto& t : video_test::video_tags(video_test::read_file(path))) {
        if (t.codec != 7) continue;
        if (t.avc_config) s.record = std::move(t.payload);
        else s.frames.push_back(std::move(t.payload));
    }
    return s;
}

std::string forced_library;

std::unique_ptr<pennon_video::VideoDecoder> player_decoder(const Stream& s) {
    std::unique_ptr<pennon_video::VideoDecoder> d;
    if (forced_library != "openh264") {
        if (auto a = ext::avcodec::AvcodecH264Decoder::create()) d = std::move(*a);
    } else if (static auto codec = ext::openh264::OpenH264Codec::load(); codec) {
        if (auto o = ext::h264::H264Decoder::create(*codec)) d = std::move(*o);
    }
    if (!d || !d->configure_decoder(s.record)) {
        std::fprintf(stderr, "no decoder for the stream\n");
        std::exit(1);
    }
    return d;
}

Times ours(const Stream& s, unsigned* checksum, unsigned* pictures) {
    auto start = std::chrono::steady_clock::now();
    double cpu_start = cpu_now();
    auto d = player_decoder(s);
    struct Counting final : pennon_video::PictureSink {
        void take(const pennon_video::BitmapView& p) override {
            ++count;
            inner.take(p);
        }
        Sink inner;
        unsigned count = 0;
    } sink;
    for (const auto& f : s.frames) {
        auto r = d->decode_frame_dyn(pennon_video::EncodedFrame{pennon_video::VideoCodec::H264, f, 0}, sink);
        if (!r && r.error().kind != pennon_video::ErrorKind::NoOutputFrame) {
            std::fprintf(stderr, "decode failed: %s\n", r.error().display().c_str());
            std::exit(1);
        }
    }
    for (unsigned before = ~0u; before != sink.count;) {
        before = sink.count;
        (void)d->flush_frame_dyn(sink);
    }
    *checksum = sink.inner.checksum;
    *pictures = sink.count;
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), cpu_now() - cpu_start};
}

void run(const std::string& path, int rounds) {
    const Stream s = read_stream(path);
    std::vector<double> ac, bc, ratios;
    unsigned checksum = 0, pictures = 0;
    for (int i = 0; i < rounds; ++i) {
        Times a = ours(s, &checksum, &pictures);
        Times b = bench_ffmpeg::ffmpeg(path);
        ac.push_back(a.cpu), bc.push_back(b.cpu), ratios.push_back(a.cpu / b.cpu);
    }
    std::printf("%s: profile %u, %zu frames, %u pictures (checksum %u)\n", path.c_str(),
                s.record.size() > 1 ? s.record[1] : 0u, s.frames.size(), pictures, checksum);
    std::printf("  cpu, medians of %d rounds: ours %.1f ms, ffmpeg -threads 1 %.1f ms, ratio %.2f\n", rounds,
                median(ac) * 1e3, median(bc) * 1e3, median(ac) / median(bc));
    std::printf("  median of per-round ratios %.2f; best rounds %.1f / %.1f ms, ratio %.2f\n", median(ratios),
                best(ac) * 1e3, best(bc) * 1e3, best(ac) / best(bc));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "--library") {
        forced_library = argv[2];
        argc -= 2;
        argv += 2;
    }
    if (argc == 3 && std::string(argv[1]) == "--once") {
        unsigned checksum = 0, pictures = 0;
        ours(read_stream(argv[2]), &checksum, &pictures);
        std::printf("%u pictures, checksum %u\n", pictures, checksum);
        return 0;
    }
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    if (argc > 2) {
        for (int i = 2; i < argc; ++i) run(argv[i], rounds);
        return 0;
    }
    for (const char* path : {H264_BENCH_BASELINE, H264_BENCH_HIGH}) run(path, rounds);
    return 0;
}
