// A configuration record and a run of length-prefixed H.264 frames through
// OpenH264, with the held pictures dropped halfway (a seek) and taken out at
// the end.
#include "video/external/decoder/h264.hpp"
#include "video/software/fuzz/frames.hpp"

namespace {
struct Sink final : pennon_video::PictureSink {
    void take(const pennon_video::BitmapView& p) override {
        sum += p.data.empty() ? 0 : p.data[0];
        ++pictures;
    }
    unsigned sum = 0;
    unsigned pictures = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using pennon_video_external::decoder::openh264::OpenH264Codec;
    static auto codec = OpenH264Codec::load();
    if (!codec) return 0;
    auto d = pennon_video_external::decoder::h264::H264Decoder::create(*codec);
    if (!d) return 0;
    Sink sink;
    auto chunks = video_fuzz::frames(data, size);
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        if (i == 0) {
            (void)(*d)->configure_decoder(chunks[0]);
            continue;
        }
        pennon_video::EncodedFrame frame{pennon_video::VideoCodec::H264, chunks[i], 0};
        (void)(*d)->preload_frame(frame);
        (void)(*d)->decode_frame_dyn(frame, sink);
        if (i == chunks.size() / 2) (*d)->drop_held_frames();
    }
    for (int i = 0; i < 64; ++i) {
        Sink flushed;
        if (!(*d)->flush_frame_dyn(flushed) || flushed.pictures == 0) break;
    }
    return 0;
}
