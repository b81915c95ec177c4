/*
 * Splits audio tag data into the fields of its first byte and a payload, and checks the format
 * before the size, so that a rejected format is reported even while the rest of the data is still
 * arriving.
 */
#include "flv/sound.hpp"

namespace flv_reader::sound {

using namespace detail;
using error::Kind;

Result<AudioData> AudioData::parse(Bytes in, std::uint64_t& pos, std::uint32_t s) {
    std::uint64_t q = pos;
    if (!has(in, q, 1)) return std::unexpected(error::make(Kind::EndOfData));
    std::uint8_t b = in[q];
    AudioData a;
    a.format = b >> 4;
    if (a.format == 9 || a.format == 12 || a.format == 13)
        return std::unexpected(error::make(Kind::UnknownAudioFormat, a.format));
    a.rate = (b >> 2) & 3;
    a.size = (b >> 1) & 1;
    a.sound_type = b & 1;
    if (s == 0) return std::unexpected(error::make(Kind::ShortAudioBlock));
    if (!has(in, q, s)) return std::unexpected(error::make(Kind::EndOfData));
    // The data is complete here, so later errors leave the position after it.
    pos = q + s;
    if (a.format == 10) {
        // Format 10 has a packet type byte after the first one; without this check s - 2 would
        // wrap.
        if (s == 1) return std::unexpected(error::make(Kind::ShortAudioBlock));
        std::uint8_t packet = in[q + 1];
        Bytes payload = view(in, q + 2, s - 2);
        if (packet == 0) a.data = AacSequenceHeader{payload};
        else if (packet == 1) a.data = AacRaw{payload};
        else return std::unexpected(error::make(Kind::UnknownAacPacketType, packet));
        return a;
    }
    a.data = Raw{view(in, q + 1, s - 1)};
    return a;
}

}  // namespace flv_reader::sound
