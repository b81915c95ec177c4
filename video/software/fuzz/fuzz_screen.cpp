// Decodes a run of Screen Video frames.
#include "video/software/decoder/screen.hpp"
#include "video/software/fuzz/frames.hpp"

namespace {
struct Sink final : pennon_video::PictureSink {
    void take(const pennon_video::BitmapView& p) override { sum += p.data.empty() ? 0 : p.data.back(); }
    unsigned sum = 0;
};

// Frames declaring more than this many pixels are passed over: the decoder
// walks a huge frame with the same code as a small one, and under the
// sanitizers one 4095x4095 frame costs as much as thousands of small inputs.
constexpr std::uint32_t kMostPixels = 512 * 512;

bool small_enough(std::span<const std::uint8_t> f) {
    if (f.size() < 4) return true;
    std::uint32_t width = ((f[0] & 0x0fu) << 8) | f[1];
    std::uint32_t height = ((f[2] & 0x0fu) << 8) | f[3];
    return width * height <= kMostPixels;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pennon_video_software::decoder::screen::ScreenVideoDecoder d;
    Sink sink;
    for (auto f : video_fuzz::frames(data, size)) {
        if (!small_enough(f)) continue;
        pennon_video::EncodedFrame frame{pennon_video::VideoCodec::ScreenVideo, f, 0};
        (void)d.preload_frame(frame);
        (void)d.decode_frame_dyn(frame, sink);
    }
    return 0;
}
