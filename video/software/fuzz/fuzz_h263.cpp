// Decodes a run of Sorenson H.263 frames, filtered or not.
#include "video/software/decoder/h263.hpp"
#include "video/software/fuzz/frames.hpp"

namespace {
// Reads one byte from the middle of each picture, so the view's memory is really touched; an empty
// view adds 0.
struct Sink final : pennon_video::PictureSink {
    void take(const pennon_video::BitmapView& p) override { sum += p.data.empty() ? 0 : p.data[p.data.size() / 2]; }
    unsigned sum = 0;
};
}  // namespace

// The first byte picks the filter setting (13 % 6 = 1) and the rest is split into frames. One
// decoder takes them all, so later frames meet the state earlier ones left; errors are ignored.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    auto deblocking = static_cast<pennon_video::VideoDeblocking>(data[0] % 6);
    pennon_video_software::decoder::h263::H263Decoder d(deblocking);
    Sink sink;
    for (auto f : video_fuzz::frames(data + 1, size - 1)) {
        pennon_video::EncodedFrame frame{pennon_video::VideoCodec::H263, f, 0};
        (void)d.preload_frame(frame);
        (void)d.decode_frame_dyn(frame, sink);
    }
    return 0;
}
