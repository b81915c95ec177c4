/*
 * Describes one parsed video tag as a frame type, a codec and a packet variant, whose alternative
 * follows from the frame type first and then from the codec.
 */
#pragma once
// Video tag data.
#include <variant>

#include "flv/read.hpp"

namespace flv_reader::video {

struct Data {
    Bytes payload;
};
struct Vp6Data {
    std::uint8_t horizontal_adjust;
    std::uint8_t vertical_adjust;
    Bytes payload;
};
struct AvcSequenceHeader {
    Bytes payload;
};
struct AvcNalu {
    // Sign-extended from 24 bits, so it lies between -8388608 and 8388607.
    std::int32_t composition_time_offset;
    Bytes payload;
};
struct AvcEndOfSequence {};
struct CommandFrame {
    std::uint8_t command;
};
using VideoPacket = std::variant<Data, Vp6Data, AvcSequenceHeader, AvcNalu, AvcEndOfSequence, CommandFrame>;

struct VideoData {
    std::uint8_t frame_type = 0;  // 1 to 5
    std::uint8_t codec_id = 0;    // 1 to 7
    VideoPacket data;

    static Result<VideoData> parse(Bytes input, std::uint64_t& position, std::uint32_t data_size);
};

}  // namespace flv_reader::video
