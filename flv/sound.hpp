#pragma once
// Audio tag data.
#include <variant>

#include "flv/read.hpp"

namespace flv_reader::sound {

struct Raw {
    Bytes payload;
};
struct AacSequenceHeader {
    Bytes payload;
};
struct AacRaw {
    Bytes payload;
};
using AudioDataType = std::variant<Raw, AacSequenceHeader, AacRaw>;

struct AudioData {
    std::uint8_t format = 0;      // 4-bit sound format
    std::uint8_t rate = 0;        // 0 = 5.5 kHz, 1 = 11 kHz, 2 = 22 kHz, 3 = 44 kHz
    std::uint8_t size = 0;        // 0 = 8-bit, 1 = 16-bit samples
    std::uint8_t sound_type = 0;  // 0 = mono, 1 = stereo
    AudioDataType data;

    static Result<AudioData> parse(Bytes input, std::uint64_t& position, std::uint32_t data_size);
};

}  // namespace flv_reader::sound
