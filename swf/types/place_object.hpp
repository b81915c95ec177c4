/*
 * Holds one placement on the display list, or one removal from it, as plain data. PlaceObject
 * carries the action, the depth and a set of optionals, where an empty one means that the record
 * does not give that property, as opposed to giving a default value. Clip actions hang off the
 * placement as event masks paired with bytecode. The byte spans do not own their bytes, so the
 * buffer behind them must outlive the record.
 */
#pragma once
// PlaceObject records, blend modes, clip actions and RemoveObject.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "swf/swf_str.hpp"
#include "swf/types/filter.hpp"
#include "swf/value_types.hpp"

namespace swf::types {

// Value 1 has no enumerator although it is a valid stored byte, so a raw byte must go through
// blend_mode_from_u8 and not a plain cast.
enum class BlendMode : std::uint8_t {
    Normal = 0,
    Layer = 2,
    Multiply = 3,
    Screen = 4,
    Lighten = 5,
    Darken = 6,
    Difference = 7,
    Add = 8,
    Subtract = 9,
    Invert = 10,
    Alpha = 11,
    Erase = 12,
    Overlay = 13,
    HardLight = 14,
};

// The mode of a SWF blend-mode byte: 0 and 1 Normal, 2..14 that mode, else none.
std::optional<BlendMode> blend_mode_from_u8(std::uint8_t n);
// The mode named by an ActionScript string ("multiply"), none for another
// name; case matters.
std::optional<BlendMode> blend_mode_from_str(std::string_view s);
// The variant name ("HardLight").
std::string_view blend_mode_name(BlendMode mode);

struct ClipEventFlag {
    std::uint32_t bits = 0;
    static constexpr std::uint32_t LOAD = 0x1;
    static constexpr std::uint32_t ENTER_FRAME = 0x2;
    static constexpr std::uint32_t UNLOAD = 0x4;
    static constexpr std::uint32_t MOUSE_MOVE = 0x8;
    static constexpr std::uint32_t MOUSE_DOWN = 0x10;
    static constexpr std::uint32_t MOUSE_UP = 0x20;
    static constexpr std::uint32_t KEY_DOWN = 0x40;
    static constexpr std::uint32_t KEY_UP = 0x80;
    static constexpr std::uint32_t DATA = 0x100;
    static constexpr std::uint32_t INITIALIZE = 0x200;
    static constexpr std::uint32_t PRESS = 0x400;
    static constexpr std::uint32_t RELEASE = 0x800;
    static constexpr std::uint32_t RELEASE_OUTSIDE = 0x1000;
    static constexpr std::uint32_t ROLL_OVER = 0x2000;
    static constexpr std::uint32_t ROLL_OUT = 0x4000;
    static constexpr std::uint32_t DRAG_OVER = 0x8000;
    static constexpr std::uint32_t DRAG_OUT = 0x10000;
    static constexpr std::uint32_t KEY_PRESS = 0x20000;
    static constexpr std::uint32_t CONSTRUCT = 0x40000;
    // Bits 0 to 18, the union of the flags above.
    static constexpr std::uint32_t ALL = 0x7FFFF;
    // True only if every bit of f is set: bits 0x30 contain MOUSE_DOWN | MOUSE_UP, bits 0x10 do
    // not. A mask of 0 is contained in any value.
    constexpr bool contains(std::uint32_t f) const { return (bits & f) == f; }
    friend constexpr bool operator==(ClipEventFlag, ClipEventFlag) = default;
};

struct ClipAction {
    ClipEventFlag events;
    std::optional<std::uint8_t> key_code;
    std::span<const std::uint8_t> action_data;
};

struct ClipActions {
    ClipEventFlag all_event_flags;
    std::vector<ClipAction> records;
};

// Equality compares id for Modify and None too, so leave it 0 there or two like actions differ.
struct PlaceObjectAction {
    enum class Kind : std::uint8_t { Place, Modify, Replace, None };
    Kind kind = Kind::None;
    std::uint16_t id = 0;  // Place and Replace
    friend constexpr bool operator==(const PlaceObjectAction&, const PlaceObjectAction&) = default;
};

struct PlaceObject {
    std::uint8_t version = 0;
    PlaceObjectAction action;
    std::uint16_t depth = 0;
    std::optional<Matrix> matrix;
    std::optional<ColorTransform> color_transform;
    std::optional<std::uint16_t> ratio;
    std::optional<SwfStr> name;
    std::optional<std::uint16_t> clip_depth;
    std::optional<SwfStr> class_name;
    // An empty list inside a filled optional is a different state from no list at all.
    std::optional<std::vector<Filter>> filters;
    std::optional<Color> background_color;
    std::optional<BlendMode> blend_mode;
    std::optional<ClipActions> clip_actions;
    bool has_image = false;
    std::optional<bool> is_bitmap_cached;
    std::optional<bool> is_visible;
    std::optional<std::span<const std::uint8_t>> amf_data;
};

struct RemoveObject {
    std::uint16_t depth = 0;
    std::optional<std::uint16_t> character_id;  // RemoveObject (version 1) only
};

}  // namespace swf::types
