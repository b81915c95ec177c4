/*
 * Decodes video tag data: the first byte gives frame type and codec, and these choose how the
 * remaining bytes are split into a packet. Both are checked before the size, so a bad value is
 * reported without waiting for the rest.
 */
#include "flv/video.hpp"

namespace flv_reader::video {

using namespace detail;
using error::Kind;

Result<VideoData> VideoData::parse(Bytes in, std::uint64_t& pos, std::uint32_t s) {
    std::uint64_t q = pos;
    if (!has(in, q, 1)) return std::unexpected(error::make(Kind::EndOfData));
    std::uint8_t b = in[q];
    VideoData v;
    v.frame_type = b >> 4;
    v.codec_id = b & 0x0F;
    if (v.frame_type < 1 || v.frame_type > 5) return std::unexpected(error::make(Kind::UnknownFrameType, v.frame_type));
    if (v.codec_id < 1 || v.codec_id > 7) return std::unexpected(error::make(Kind::UnknownCodec, v.codec_id));
    if (s == 0) return std::unexpected(error::make(Kind::ShortVideoBlock));
    if (!has(in, q, s)) return std::unexpected(error::make(Kind::EndOfData));
    pos = q + s;
    // Command frames are picked out before the codec is looked at: 0x57 is a command, not an AVC
    // packet.
    if (v.frame_type == 5) {
        if (s == 1) return std::unexpected(error::make(Kind::ShortVideoBlock));
        std::uint8_t command = in[q + 1];
        if (command > 1) return std::unexpected(error::make(Kind::UnknownCommandFrame, command));
        v.data = CommandFrame{command};
        return v;
    }
    if (v.codec_id == 4 || v.codec_id == 5) {
        if (s == 1) return std::unexpected(error::make(Kind::ShortVideoBlock));
        std::uint8_t adjust = in[q + 1];
        v.data = Vp6Data{static_cast<std::uint8_t>(adjust >> 4), static_cast<std::uint8_t>(adjust & 0x0F),
                         view(in, q + 2, s - 2)};
        return v;
    }
    if (v.codec_id == 7) {
        // The first byte, the packet type and the 3-byte offset make five; with fewer, s - 5 would
        // wrap.
        if (s < 5) return std::unexpected(error::make(Kind::ShortVideoBlock));
        std::uint8_t type = in[q + 1];
        std::uint32_t raw = u24(in, q + 2);
        // Sign-extends 24 bits by subtracting the weight of the top bit: 0xFFFFFF gives 0x7FFFFF -
        // 0x800000 = -1, and 0x000021 stays 33.
        auto offset = static_cast<std::int32_t>(raw & 0x7FFFFF) - static_cast<std::int32_t>(raw & 0x800000);
        Bytes payload = view(in, q + 5, s - 5);
        if (type == 0) v.data = AvcSequenceHeader{payload};
        else if (type == 1) v.data = AvcNalu{offset, payload};
        else if (type == 2) v.data = AvcEndOfSequence{};
        else return std::unexpected(error::make(Kind::UnknownAvcPacketType, type));
        return v;
    }
    v.data = Data{view(in, q + 1, s - 1)};
    return v;
}

}  // namespace flv_reader::video
