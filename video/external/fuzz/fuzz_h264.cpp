// A configuration record and a run of length-prefixed H.264 frames through
// OpenH264 and libavcodec, with the held pictures dropped halfway (a seek) and
// taken out at the end.
#include "video/external/decoder/avcodec_h264.hpp"
#include "video/external/decoder/h264.hpp"
#include "video/software/fuzz/frames.hpp"

namespace {
// Reads the first byte of each non-empty picture and counts the pictures, which tells run when a
// flush gave nothing.
struct Sink final : pennon_video::PictureSink {
    void take(const pennon_video::BitmapView& p) override {
        sum += p.data.empty() ? 0 : p.data[0];
        ++pictures;
    }
    unsigned sum = 0;
    unsigned pictures = 0;
};
}  // namespace

namespace {
void run(pennon_video::VideoDecoder& d, const std::vector<std::span<const std::uint8_t>>& chunks) {
    Sink sink;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        // The first chunk is the configuration record; its result is ignored, so frames also reach
        // a decoder that refused it.
        if (i == 0) {
            (void)d.configure_decoder(chunks[0]);
            continue;
        }
        pennon_video::EncodedFrame frame{pennon_video::VideoCodec::H264, chunks[i], 0};
        (void)d.preload_frame(frame);
        (void)d.decode_frame_dyn(frame, sink);
        // With 5 chunks this drops after chunk 2; with a single chunk it is never reached.
        if (i == chunks.size() / 2) d.drop_held_frames();
    }
    // Bounded, so a decoder that keeps giving pictures cannot hang the run.
    for (int i = 0; i < 64; ++i) {
        Sink flushed;
        if (!d.flush_frame_dyn(flushed) || flushed.pictures == 0) break;
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using pennon_video_external::decoder::openh264::OpenH264Codec;
    // Loaded once per process; if that fails, only the libavcodec decoder below sees the input.
    static auto codec = OpenH264Codec::load();
    auto chunks = video_fuzz::frames(data, size);
    if (codec)
        if (auto d = pennon_video_external::decoder::h264::H264Decoder::create(*codec)) run(**d, chunks);
    if (auto d = pennon_video_external::decoder::avcodec::AvcodecH264Decoder::create()) run(**d, chunks);
    return 0;
}
