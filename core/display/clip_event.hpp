#pragma once
// The events interactive objects receive. Roll and drag events name the other
// object, presses and releases their click index, key presses a button key
// code, wheel events their delta.
#include <cstdint>
#include <optional>

#include "core/display/display_object.hpp"
#include "core/input/player_event.hpp"

namespace pennon_display {

enum class ClipEventKind : std::uint8_t {
    Construct,
    Data,
    DragOut,
    DragOver,
    EnterFrame,
    Initialize,
    KeyUp,
    KeyDown,
    KeyPress,
    Load,
    MouseUp,
    RightMouseUp,
    MiddleMouseUp,
    MouseUpInside,
    RightMouseUpInside,
    MiddleMouseUpInside,
    MouseDown,
    RightMouseDown,
    MiddleMouseDown,
    MouseMove,
    MouseMoveInside,
    Press,
    RightPress,
    MiddlePress,
    RollOut,
    RollOver,
    Release,
    RightRelease,
    MiddleRelease,
    ReleaseOutside,
    RightReleaseOutside,
    MiddleReleaseOutside,
    Unload,
    MouseWheel,
};

struct ClipEvent {
    ClipEventKind kind = ClipEventKind::Construct;
    // DragOut, RollOut: `to`; DragOver, RollOver: `from`.
    std::optional<DisplayObject> other;
    // KeyPress: the SWF button key code.
    std::uint8_t key_code = 0;
    // Press, Release: the click index of a multi-click.
    std::uint32_t index = 0;
    pennon_core::MouseWheelDelta delta;

    static ClipEvent of(ClipEventKind k) { return ClipEvent{k, std::nullopt, 0, 0, {}}; }
    static ClipEvent key_press(std::uint8_t code) {
        return ClipEvent{ClipEventKind::KeyPress, std::nullopt, code, 0, {}};
    }
    static ClipEvent press(std::uint32_t index = 0) {
        return ClipEvent{ClipEventKind::Press, std::nullopt, 0, index, {}};
    }
    static ClipEvent release(std::uint32_t index = 0) {
        return ClipEvent{ClipEventKind::Release, std::nullopt, 0, index, {}};
    }
    static ClipEvent roll_over(std::optional<DisplayObject> from) {
        return ClipEvent{ClipEventKind::RollOver, from, 0, 0, {}};
    }
    static ClipEvent roll_out(std::optional<DisplayObject> to) {
        return ClipEvent{ClipEventKind::RollOut, to, 0, 0, {}};
    }

    // Same kind and equal data: objects by identity, deltas by the pixel rule.
    friend bool operator==(const ClipEvent& a, const ClipEvent& b) noexcept;
};

}  // namespace pennon_display
