#pragma once
// What the player's input paths ask of the display list and the script
// machines. The core does not depend on the display list's library: the host
// (or a test) gives the player an implementation with
// Player::set_input_service. The defaults answer "nothing there, not handled".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/input/context_menu.hpp"
#include "core/input/input_manager.hpp"
#include "core/input/player_event.hpp"

namespace pennon_core {

struct UpdateContext;

// An interactive object as the input paths see it: a handle the service gives
// out and understands; the paths only compare and hand it back.
using InputTarget = std::uint64_t;

struct TwipsPoint {
    std::int32_t x = 0, y = 0;
    bool operator==(const TwipsPoint&) const = default;
};

// What the player knows of the pointer, handed to the pointer state.
struct PointerFacts {
    TwipsPoint position;  // stage twips
    bool in_stage = true;
    // 0 plain input; 1 a made-up release that ends no click; 2 a long press let go as a hover.
    std::uint8_t input_origin = 0;
};

// The clip events a secondary finger delivers.
enum class FingerEvent : std::uint8_t { Press, MoveOver, UpOver, Release, ReleaseOutside };

class InputService {
public:
    virtual ~InputService() = default;

    // Dispatch of one mouse, key or text event to the movie; true when taken.
    virtual bool dispatch_input(UpdateContext& /*ctx*/, const InputEvent& /*event*/) { return false; }

    // The mouse half of an event, each in its own update: the dragged object
    // follows the pointer; then the pointer state (hover, buttons, cursor),
    // with the buttons changed (left 2, right 4, middle 8), which sets
    // `handled` when an event was taken and answers whether a new picture is
    // wanted; the wheel to the object under the pointer; and the last update
    // of every event (highlight hiding, the virtual keyboard).
    virtual void update_drag(UpdateContext& /*ctx*/, const PointerFacts& /*pointer*/) {}
    virtual bool update_mouse_state(UpdateContext& /*ctx*/, const PointerFacts& /*pointer*/,
                                    std::uint8_t /*changed_buttons*/, bool /*moved*/, bool& /*handled*/) {
        return false;
    }
    virtual bool dispatch_wheel(UpdateContext& /*ctx*/, const MouseWheelDelta& /*delta*/) { return false; }
    virtual void after_input(UpdateContext& /*ctx*/, const InputEvent& /*event*/) {}

    // Window focus lost: no object keeps the keyboard focus.
    virtual void drop_keyboard_focus(UpdateContext& /*ctx*/) {}

    // Stage mapping: host pixels to stage twips through the inverse view matrix.
    virtual TwipsPoint to_stage(UpdateContext& /*ctx*/, double x, double y);
    // The topmost interactive object at a stage point that acts as a button.
    virtual std::optional<InputTarget> pick_at(UpdateContext& /*ctx*/, TwipsPoint /*at*/) { return std::nullopt; }
    // The stage's frame counter, and whether the object or one of its parents
    // was given its parent while the counter had that value.
    virtual std::uint32_t frame_generation(UpdateContext& /*ctx*/) { return 0; }
    virtual bool placed_in(UpdateContext& /*ctx*/, InputTarget /*target*/, std::uint32_t /*generation*/) {
        return false;
    }

    // Touch: what a touch at a host point would use (0 nothing, 1 hover
    // listeners only, 2 a press target).
    virtual int tap_use(UpdateContext& /*ctx*/, double /*x*/, double /*y*/) { return 0; }
    // Whether a vertical drag should scroll the wheel.
    virtual bool wheel_scrolls(UpdateContext& /*ctx*/) { return false; }
    // The AS3 Multitouch settings: touch-point input mode, touches mapped to the mouse.
    virtual bool touch_point_mode(UpdateContext& /*ctx*/) { return false; }
    virtual bool map_touch_to_mouse(UpdateContext& /*ctx*/) { return true; }
    // AS3 touch events; a target of none is the stage.
    virtual void dispatch_touch(UpdateContext& /*ctx*/, std::string_view /*type*/,
                                std::optional<InputTarget> /*target*/, std::uint32_t /*finger*/, bool /*primary*/,
                                TwipsPoint /*at*/, const player_event::TouchContact& /*contact*/,
                                std::optional<InputTarget> /*related*/, bool /*bubbles*/) {}
    // "touchOver" and "touchRollOver" to the object entered; "touchOut" and
    // "touchRollOut" to the object left.
    virtual void dispatch_over(UpdateContext& /*ctx*/, std::uint32_t /*finger*/, bool /*primary*/, TwipsPoint /*at*/,
                               const player_event::TouchContact& /*contact*/, std::optional<InputTarget> /*previous*/,
                               std::optional<InputTarget> /*next*/) {}
    virtual void dispatch_out(UpdateContext& /*ctx*/, std::uint32_t /*finger*/, bool /*primary*/, TwipsPoint /*at*/,
                              const player_event::TouchContact& /*contact*/, std::optional<InputTarget> /*old*/,
                              std::optional<InputTarget> /*next*/) {}

    // Secondary fingers: one clip event for a finger to an object (none: the
    // stage), with the pointer at the finger; the queued actions run after.
    virtual void dispatch_finger(UpdateContext& /*ctx*/, std::uint32_t /*finger*/, bool /*move*/, bool /*down*/,
                                 std::optional<InputTarget> /*target*/, FingerEvent /*event*/, TwipsPoint /*at*/) {}
    // The stage-wide mouse-up of a cancelled finger.
    virtual void broadcast_finger_up(UpdateContext& /*ctx*/, std::uint32_t /*finger*/) {}
    // The count of AS3 event listeners ever added.
    virtual std::uint64_t listeners_added() { return 0; }
    // Whether the object or a parent listens for "touchBegin", "touchTap" or "touchEnd".
    virtual bool listens_for_touch(UpdateContext& /*ctx*/, std::optional<InputTarget> /*target*/) { return false; }
    // The object's instance name, empty when it has none.
    virtual std::string instance_name(UpdateContext& /*ctx*/, InputTarget /*target*/) { return {}; }
    // The mouse's own press and hover, for the unpressed state after a finger.
    virtual std::optional<InputTarget> pointer_down(UpdateContext& /*ctx*/) { return std::nullopt; }
    virtual std::optional<InputTarget> pointer_over(UpdateContext& /*ctx*/) { return std::nullopt; }
    virtual void show_unpressed(UpdateContext& /*ctx*/, InputTarget /*target*/, bool /*over*/) {}

    // Context menu: what the built-in items read, and what they do.
    virtual void menu_facts(UpdateContext& /*ctx*/, ContextMenuFacts& /*facts*/) {}
    // The movie's own part of the menu, asked as it opens.
    virtual void movie_menu(UpdateContext& /*ctx*/, MovieMenu& /*menu*/) {}
    virtual void root_play(UpdateContext& /*ctx*/) {}
    // Stops the root clip and its streaming sound.
    virtual void root_stop(UpdateContext& /*ctx*/) {}
    virtual void root_rewind(UpdateContext& /*ctx*/) {}
    virtual void root_next_frame(UpdateContext& /*ctx*/) {}
    virtual void root_prev_frame(UpdateContext& /*ctx*/) {}
    // The movie's own items: calls its AS1/2 callback or sends its AS3 "menuItemSelect".
    virtual void run_custom_item(UpdateContext& /*ctx*/, const ContextMenuCallback& /*item*/) {}
    virtual void text_control(UpdateContext& /*ctx*/, TextMenuCommand /*command*/) {}
};

}  // namespace pennon_core
