#pragma once
// What the video benchmarks share: a checksum sink beside the ffmpeg anchor.
#include "bench/common/ffmpeg_times.hpp"
#include "video/backend.hpp"

namespace video_bench {

struct Sink final : pennon_video::PictureSink {
    void take(const pennon_video::BitmapView& p) override { checksum += p.data[p.data.size() / 3]; }
    unsigned checksum = 0;
};

using bench_ffmpeg::best;
using bench_ffmpeg::cpu_now;
using bench_ffmpeg::ffmpeg;
using bench_ffmpeg::median;
using bench_ffmpeg::Times;

}  // namespace video_bench
