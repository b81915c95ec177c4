// Decodes a run of Screen Video frames.
#include "video/software/decoder/screen.hpp"
#include "video/software/fuzz/frames.hpp"

namespace {
struct Sink final : pennon_video::PictureSink {
    void take(const pennon_video::BitmapView& p) override { sum += p.data.empty() ? 0 : p.data.back(); }
    unsigned sum = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pennon_video_software::decoder::screen::ScreenVideoDecoder d;
    Sink sink;
    for (auto f : video_fuzz::frames(data, size)) {
        pennon_video::EncodedFrame frame{pennon_video::VideoCodec::ScreenVideo, f, 0};
        (void)d.preload_frame(frame);
        (void)d.decode_frame_dyn(frame, sink);
    }
    return 0;
}
