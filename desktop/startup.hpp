#pragma once
// When the process started, how long before that the launcher's Play was
// pressed, the start-up milestones and the hand-shake with the launcher.
#include "platform/clock.hpp"

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace pennon_desktop::startup {

// Fills the start instant and the Play-pressed delay, once.
void note_process_start();
pennon_platform::Instant started();
std::optional<std::chrono::milliseconds> play_pressed_before();

// The launcher's Play time (milliseconds since the epoch, an optional "+")
// against `now`: how long ago it was, none when invalid or in the future.
std::optional<std::chrono::milliseconds> play_pressed_before(std::string_view value,
                                                             std::chrono::system_clock::time_point now);

enum class Milestone : std::uint8_t { GraphicsReady, WindowShown, MovieLoaded, FirstFrame };

class Startup {
public:
    // Notes the milestone once, logging it at debug level.
    void note(Milestone m, std::string_view what);
    std::optional<pennon_platform::Duration> at(Milestone m) const { return times_[static_cast<std::size_t>(m)]; }

private:
    std::array<std::optional<pennon_platform::Duration>, 4> times_{};
};

// The text handed to the system opener: the serialised URL when it is an
// http, https or mailto address; none for anything else.
std::optional<std::string> openable_url(std::string_view url);
// Opens the address in the default browser; a failure or a refused address
// is logged.
void open_url(std::string_view url);

// The access cookie a launcher handed over in PENNON_LAUNCHER_COOKIE (kept
// out of the command line, which every local user can read); the variable is
// then removed, so that programs started later don't inherit it.
std::optional<std::string> take_launcher_cookie();

// Removes the launcher's "starting" file (PENNON_LAUNCHER_STARTING), once per process.
void tell_launcher_shown();

}  // namespace pennon_desktop::startup
