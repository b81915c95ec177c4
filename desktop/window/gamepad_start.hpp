#pragma once
// SDL's game controller subsystem, started after the window's first picture,
// at a turn with room before its next frame: opening it walks the system's
// input devices (udev, a few milliseconds), which neither the first picture
// nor a frame already due should wait for. Pads already plugged in come as
// device-added events once it starts, as they do at any start.
#include <optional>

#include "platform/clock.hpp"

namespace pennon_window {

class GamepadStart {
public:
    // The longest the start waits for a first picture and a turn with room
    // (a window hidden or minimized at start may show none for a while, and a
    // movie behind its frame rate leaves no room).
    static constexpr auto longest_wait = std::chrono::milliseconds(1000);
    // The room a turn must have before its next wake-up.
    static constexpr auto room_needed = std::chrono::milliseconds(8);

    explicit GamepadStart(pennon_platform::Instant opened) : opened_(opened) {}
    ~GamepadStart();
    GamepadStart(const GamepadStart&) = delete;
    GamepadStart& operator=(const GamepadStart&) = delete;

    // Whether the subsystem is due: after the first picture at a turn whose
    // next wake-up is `room_needed` or more away (none planned: all the room
    // there is), or once the wait is over.
    static bool due(bool first_presented, pennon_platform::Instant opened, pennon_platform::Instant now,
                    std::optional<pennon_platform::Instant> next_wake) {
        if (now - opened >= longest_wait) return true;
        return first_presented && (!next_wake || *next_wake - now >= room_needed);
    }
    // Starts the subsystem once, when it is due; a failure is logged and not tried again.
    void start_if_due(bool first_presented, pennon_platform::Instant now,
                      std::optional<pennon_platform::Instant> next_wake);
    bool started() const { return started_; }

private:
    pennon_platform::Instant opened_;
    bool tried_ = false;
    bool started_ = false;
};

}  // namespace pennon_window
