#pragma once
// The start-up line logged once the first frame is shown.
#include <chrono>
#include <optional>
#include <string>

namespace pennon_desktop::startup {
class Startup;
}

namespace pennon_player {

// "Startup, since the process started[, Play pressed {} s before it started]:
// graphics ready at {} s, ..." with the milestones that are set, in order.
std::string startup_line(const pennon_desktop::startup::Startup& startup,
                         std::optional<std::chrono::milliseconds> play_pressed_before);

}  // namespace pennon_player
