#pragma once
// Values passed between the player, the backend and the mixer.
#include <cstdint>
#include <optional>
#include <vector>

#include "swf/types/sound.hpp"

namespace pennon_core::backend::audio {

// One stereo frame of signed 16-bit samples.
struct Frame {
    std::int16_t left = 0;
    std::int16_t right = 0;
    friend constexpr bool operator==(Frame, Frame) = default;
};

// Channel gains with the volume folded in: left out = L*left_to_left +
// R*right_to_left, right out = L*left_to_right + R*right_to_right.
struct MixTransform {
    float left_to_left = 1.0f;
    float left_to_right = 0.0f;
    float right_to_left = 0.0f;
    float right_to_right = 1.0f;
    friend constexpr bool operator==(const MixTransform&, const MixTransform&) = default;
};

// A substream's description.
struct SoundStreamInfo {
    swf::types::SoundFormat stream_format;
    std::uint16_t num_samples_per_block = 0;
    std::optional<std::vector<std::uint8_t>> codec_config;  // AAC AudioSpecificConfig
    bool headerless_mp3 = false;                            // FLV MP3: no 4-byte header per chunk
};

}  // namespace pennon_core::backend::audio
