#pragma once
// Button records and condition actions, button sounds and colour transforms
// (sound formats and SOUNDINFO are in sound.hpp).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "swf/types/filter.hpp"
#include "swf/types/place_object.hpp"
#include "swf/types/sound.hpp"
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
