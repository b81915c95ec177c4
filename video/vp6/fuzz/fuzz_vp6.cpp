// Decodes a run of VP6 or VP6-with-alpha frames through the adapter. Input: a
// byte of flags (bit 0: alpha; bit 1: the stream declares 16,383 x 16,383;
// bit 2: it declares no size, as an FLV stream, and the width byte is the
// tags' size adjustment), the stream's width and height (8 bits each, times
// 4), then frames, each a 16-bit big-endian length and its bytes.
#include <algorithm>

#include "video/software/decoder/vp6.hpp"
#include "video/software/fuzz/frames.hpp"
#include "video/vp6/models.hpp"

namespace {

struct Sink final : pennon_video::PictureSink {
    void take(const pennon_video::BitmapView& p) override { sum += p.data.empty() ? 0 : p.data[p.data.size() / 2]; }
    unsigned sum = 0;
};

// Key frames of more than 32 x 32 macroblocks are passed over: under the
// sanitizers one huge picture costs as much as thousands of small inputs.
bool too_large(std::span<const std::uint8_t> frame, bool alpha) {
    const std::size_t at = alpha ? 3 : 0;
    if (frame.size() < at + 4 || (frame[at] & 0x80)) return false;
    auto colour = frame.subspan(at);
    auto bc = vp6_duck::BoolCoder::make(colour);
    if (!bc) return false;
    vp6_duck::VP6BR parser;
    auto hdr = parser.parse_header(colour, *bc);
    return hdr && std::size_t{hdr->mb_w} * hdr->mb_h > 1024;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const bool alpha = data[0] & 1;
    const bool largest = data[0] & 2, flv = data[0] & 4;
    auto width = static_cast<std::uint16_t>(data[1] * 4);
    auto height = static_cast<std::uint16_t>(data[2] * 4);
    if (largest) width = height = 16383;
    if (flv) width = height = 0;
    const std::uint8_t adjust = flv ? data[1] : 0;
    pennon_video_software::decoder::vp6::Vp6Decoder d(alpha, width, height);
    Sink sink;
    for (auto f : video_fuzz::frames(data + 3, size - 3)) {
        if (too_large(f, alpha)) continue;
        pennon_video::EncodedFrame frame{alpha ? pennon_video::VideoCodec::Vp6WithAlpha : pennon_video::VideoCodec::Vp6,
                                         f, 0, adjust};
        (void)d.preload_frame(frame);
        (void)d.decode_frame_dyn(frame, sink);
    }
    return 0;
}
