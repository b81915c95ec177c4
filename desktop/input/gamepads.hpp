#pragma once
// Game controllers through SDL's GameController layer: connects, buttons and
// axes filtered (dead zone, jitter, analogue triggers as buttons) and queued,
// then handed to the player at the tick as controller buttons and as the
// GameInput device model, with budgeted connect lines and a note on sticks
// that rest off-centre.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_gamecontroller.h>

#include "core/input/player_event.hpp"
#include "platform/clock.hpp"

namespace pennon_core {
class Player;
}

namespace pennon_desktop::input {

// The controller buttons and axes of the standard layout.
enum class PadButton : std::uint8_t {
    South,
    East,
    North,
    West,
    LeftTrigger,
    RightTrigger,
    LeftTrigger2,
    RightTrigger2,
    Select,
    Start,
    LeftThumb,
    RightThumb,
    DPadUp,
    DPadDown,
    DPadLeft,
    DPadRight,
    Mode,
};
// Y axes are positive upward.
enum class PadAxis : std::uint8_t { LeftStickX, LeftStickY, RightStickX, RightStickY };

// One filtered controller event, as the tick takes it.
struct PadEvent {
    enum class Kind : std::uint8_t { Pressed, Released, ButtonChanged, AxisChanged, Connected, Disconnected };
    Kind kind;
    SDL_JoystickID id;
    std::uint8_t code = 0;  // PadButton or PadAxis
    double value = 0;
};

struct PadFilter {
    // Axis values this close to rest read as rest.
    double dead_zone = 0.1;
    // Smaller changes of an axis are not passed on.
    double jitter = 0.01;
    // An analogue trigger presses at this value and releases below the other.
    double press = 0.75, release = 0.65;
};

// The GameInput control index of a button or axis, and whether its value is
// negated (the Y axes, so that up is negative).
std::optional<std::size_t> control_index_of_button(PadButton b) noexcept;
std::optional<pennon_core::GamepadButton> gamepad_button_of(PadButton b) noexcept;

class Gamepads {
public:
    explicit Gamepads(PadFilter filter = {}) : filter_(filter) {}
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // A controller event of SDL: true when it was one (taken or ignored).
    bool on_event(const SDL_Event& event);
    // The controller step of the tick: queued events to the player (none
    // before a player exists), new controllers announced, held input sampled.
    void at_tick(pennon_core::Player* player, pennon_platform::Instant now);

    // Events that named a controller never connected, ignored.
    std::uint64_t dropped() const noexcept { return dropped_; }
    std::size_t connected() const noexcept { return pads_.size(); }
    const std::vector<SDL_JoystickID>& announced() const noexcept { return announced_; }
    // The latest held-input sample: per controller its name and the stick axes
    // held off-centre.
    struct PadNote {
        std::string name;
        std::vector<std::pair<std::string, double>> axes;
    };
    const std::vector<PadNote>& held_pads() const noexcept { return held_pads_; }

    // The GameInput description of a connected controller.
    std::optional<pennon_core::GameInputDeviceInfo> describe(SDL_JoystickID id) const;

private:
    struct Pad {
        SDL_GameController* controller = nullptr;
        SDL_JoystickID id = -1;
        double axes[4] = {};
        double triggers[2] = {};
        bool trigger_down[2] = {};
    };
    Pad* find(SDL_JoystickID id);
    const Pad* find(SDL_JoystickID id) const;
    std::string name_of(const Pad& pad) const;
    double axis_value(const Pad& pad, PadAxis axis) const;
    double filtered(std::int16_t raw) const;
    double button_value(const Pad& pad, PadButton button) const;
    void on_axis(Pad& pad, SDL_GameControllerAxis axis, std::int16_t raw);
    void count_line(bool connect, SDL_JoystickID id, pennon_platform::Instant now);
    void sample(pennon_platform::Instant now);

    PadFilter filter_;
    std::vector<Pad> pads_;  // in connect order
    std::deque<PadEvent> queue_;
    std::uint64_t dropped_ = 0;
    std::vector<SDL_JoystickID> announced_;
    bool pads_changed_ = false;
    std::uint32_t lines_logged_ = 0, lines_unlogged_ = 0;
    std::optional<pennon_platform::Instant> next_line_at_, last_sample_at_;
    std::vector<PadNote> held_pads_;
    struct Rest {
        pennon_platform::Instant since;
        bool positive;
        bool logged;
    };
    std::map<std::pair<SDL_JoystickID, std::size_t>, Rest> rested_;
};

}  // namespace pennon_desktop::input
