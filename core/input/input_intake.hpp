#pragma once
// The state of the player's input intake: the press wait, the touch path, the
// secondary fingers and the open context menu. Kept by the Player; only the
// input code includes this.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/input/context_menu.hpp"
#include "core/input/input_service.hpp"
#include "core/input/player_event.hpp"
#include "platform/clock.hpp"

namespace pennon_core {

// One held item: a host event or a change of the pointer's inside state.
struct WaitingInput {
    pennon_platform::Instant at{};
    std::variant<PlayerEvent, bool> input;  // bool: MouseInside
    pennon_platform::Duration touch_start_age{};
};

struct PressWaitState {
    std::vector<WaitingInput> waiting_input;
    bool replaying_input = false;
    bool waited_another_frame = false;
    std::uint64_t presses_waited = 0, presses_gone_in = 0, overdue_releases = 0;
    pennon_platform::Duration replay_age{}, replay_touch_age{};
    // The pointer is outside until the host first tells of it, by an enter
    // or by a pointer event: no hover is heard before any input.
    bool mouse_in_stage = false;
    bool pointer_reported = false;
};

struct TouchDrag {
    std::vector<std::pair<pennon_platform::Instant, double>> samples;  // (time, stage y px), oldest first
    pennon_platform::Instant started_at{};
    std::pair<double, double> start{}, press{};
    double anchor_y = 0;
    bool undecided = true, scrolling = false, stopped_glide = false;
};

struct LastTap {
    pennon_platform::Instant at{};
    std::pair<double, double> point{};
    std::uint32_t count = 0;
};

// An AS3 finger record.
struct TouchFinger {
    std::optional<InputTarget> target, start_target;
    std::uint32_t id = 0;
    bool primary = false;
};

// A secondary finger's press.
struct FingerPress {
    std::optional<InputTarget> target;
    pennon_platform::Instant pressed_at{};
    TwipsPoint start_twips;
    std::pair<double, double> start_pixels{};
    std::uint64_t listeners_before = 0, listeners_after = 0;
    std::uint32_t finger_id = 0;
    bool left_slop = false;
};

struct TouchState {
    std::optional<TouchDrag> touch_drag;
    std::optional<LastTap> last_tap;
    std::vector<TouchFinger> fingers;
    std::vector<FingerPress> finger_presses;
    // Read by the mouse state while a made-up release is delivered: 0 plain,
    // 1 the release ends no click, 2 a long press.
    std::uint8_t input_origin = 0;
    bool retarget_taps = true;
    bool touch_holds_press = true;
};

struct InputIntake {
    PressWaitState wait;
    // The pointer in stage twips.
    TwipsPoint mouse_position;
    // AS3 listeners added in the process before and after the last left
    // press was handled; none after a left release.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> press_listeners;
    TouchState touch;
    std::optional<ContextMenuState> menu;
};

}  // namespace pennon_core
