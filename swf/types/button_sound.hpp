#pragma once
// Button records and condition actions, button sounds and colour transforms,
// sound formats, SOUNDINFO and stream heads.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "swf/types/filter.hpp"
#include "swf/types/place_object.hpp"
#include "swf/value_types.hpp"

namespace swf::types {

struct ButtonState {
    static constexpr std::uint8_t UP = 0x1;
    static constexpr std::uint8_t OVER = 0x2;
    static constexpr std::uint8_t DOWN = 0x4;
    static constexpr std::uint8_t HIT_TEST = 0x8;
};

struct ButtonRecord {
    std::uint8_t states = 0;
    std::uint16_t id = 0;
    std::uint16_t depth = 0;
    Matrix matrix;
    ColorTransform color_transform;
    std::vector<Filter> filters;
    BlendMode blend_mode = BlendMode::Normal;
};

struct ButtonActionCondition {
    static constexpr std::uint16_t IDLE_TO_OVER_UP = 0x1;
    static constexpr std::uint16_t OVER_UP_TO_IDLE = 0x2;
    static constexpr std::uint16_t OVER_UP_TO_OVER_DOWN = 0x4;
    static constexpr std::uint16_t OVER_DOWN_TO_OVER_UP = 0x8;
    static constexpr std::uint16_t OVER_DOWN_TO_OUT_DOWN = 0x10;
    static constexpr std::uint16_t OUT_DOWN_TO_OVER_DOWN = 0x20;
    static constexpr std::uint16_t OUT_DOWN_TO_IDLE = 0x40;
    static constexpr std::uint16_t IDLE_TO_OVER_DOWN = 0x80;
    static constexpr std::uint16_t OVER_DOWN_TO_IDLE = 0x100;
};

struct ButtonAction {
    std::uint16_t conditions = 0;  // bits 9-15: the key code of a key press
    std::span<const std::uint8_t> action_data;
    std::uint8_t key_code() const { return static_cast<std::uint8_t>(conditions >> 9); }
};

struct Button {
    std::uint16_t id = 0;
    bool is_track_as_menu = false;
    std::vector<ButtonRecord> records;
    std::vector<ButtonAction> actions;
};

struct ButtonColorTransform {
    std::uint16_t id = 0;
    std::vector<ColorTransform> color_transforms;
};

enum class AudioCompression : std::uint8_t {
    UncompressedUnknownEndian = 0,
    Adpcm = 1,
    Mp3 = 2,
    Uncompressed = 3,
    Nellymoser16Khz = 4,
    Nellymoser8Khz = 5,
    Nellymoser = 6,
    G711ALawPCM = 7,
    G711MuLawPCM = 8,
    Aac = 10,
    Speex = 11,
};

struct SoundFormat {
    AudioCompression compression = AudioCompression::UncompressedUnknownEndian;
    std::uint16_t sample_rate = 0;
    bool is_stereo = false;
    bool is_16_bit = false;
    friend constexpr bool operator==(const SoundFormat&, const SoundFormat&) = default;
};

enum class SoundEvent : std::uint8_t { Event, Start, Stop };

struct SoundEnvelopePoint {
    std::uint32_t sample = 0;
    float left_volume = 0;
    float right_volume = 0;
};

struct SoundInfo {
    SoundEvent event = SoundEvent::Event;
    std::optional<std::uint32_t> in_sample;
    std::optional<std::uint32_t> out_sample;
    std::uint16_t num_loops = 1;
    std::optional<std::vector<SoundEnvelopePoint>> envelope;
};

struct SoundStreamHead {
    SoundFormat stream_format;
    SoundFormat playback_format;
    std::uint16_t num_samples_per_block = 0;
    std::int16_t latency_seek = 0;
};

struct Sound {
    std::uint16_t id = 0;
    SoundFormat format;
    std::uint32_t num_samples = 0;
    std::span<const std::uint8_t> data;
};

struct StartSound {
    std::uint16_t id = 0;
    SoundInfo sound_info;
};

// DefineButtonSound: sounds for over-up to idle, idle to over-up, over-up to
// over-down and over-down to over-up; absent entries were not in the tag, an
// id of 0 means no sound.
struct ButtonSound {
    std::uint16_t id = 0;
    std::optional<SoundInfo> sound_info;
};
struct ButtonSounds {
    std::uint16_t id = 0;
    std::array<std::optional<ButtonSound>, 4> sounds;
};

}  // namespace swf::types
