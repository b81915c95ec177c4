#pragma once
// SDL's game controller subsystem, started after the window's first picture:
// opening it walks the system's input devices (udev), which the first picture
// doesn't need. Pads already plugged in come as device-added events once it
// starts, as they do at any start.
#include "platform/clock.hpp"

namespace pennon_window {

class GamepadStart {
public:
    // The longest the start waits for a first picture (a window hidden or
    // minimized at start may show none for a while).
    static constexpr auto longest_wait = std::chrono::milliseconds(1000);

    explicit GamepadStart(pennon_platform::Instant opened) : opened_(opened) {}
    ~GamepadStart();
    GamepadStart(const GamepadStart&) = delete;
    GamepadStart& operator=(const GamepadStart&) = delete;

    // Whether the subsystem is due: after the first picture, or once the wait is over.
    static bool due(bool first_presented, pennon_platform::Instant opened, pennon_platform::Instant now) {
        return first_presented || now - opened >= longest_wait;
    }
    // Starts the subsystem once, when it is due; a failure is logged and not tried again.
    void start_if_due(bool first_presented, pennon_platform::Instant now);
    bool started() const { return started_; }

private:
    pennon_platform::Instant opened_;
    bool tried_ = false;
    bool started_ = false;
};

}  // namespace pennon_window
