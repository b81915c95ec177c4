#pragma once
// Where the loop hands the window's input: keys, text, editing, mouse buttons,
// the wheel, touches and controllers. Pointer moves stay with the loop, which
// coalesces them; the pending move is sent before any event given here, so
// input reaches the player in the order it happened.
#include <cstdint>

union SDL_Event;
namespace pennon_core {
struct SharedPlayer;
}

namespace pennon_window {

struct Panes;

// What the input side may use of the window while it handles an event.
struct InputTarget {
    pennon_core::SharedPlayer& main;  // pane 0's player; lock with a try-lock
    const Panes& panes;               // the pane layout, for positions
    double scale = 1;
    std::uint32_t window_id = 0;
};

class InputSink {
public:
    virtual ~InputSink() = default;
    // An input event of the main window. True when it changed the player, so
    // that a redraw is checked.
    virtual bool input_event(const SDL_Event& event, InputTarget& target) = 0;
    // The window lost the keyboard focus (held keys are forgotten) or gained it.
    virtual void focus_changed(bool gained, InputTarget& target) = 0;
    // Once a tick, before the players tick (controllers, held-key repeats).
    virtual void at_tick(InputTarget& target) = 0;
};

}  // namespace pennon_window
