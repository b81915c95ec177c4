/*
 * Turns the milestones that have a time into one line of text, in the fixed order of a table, with
 * the Play press put in only when its time is given.
 */
#include "desktop/player/startup_line.hpp"

#include <fmt/format.h>

#include "desktop/startup.hpp"

namespace pennon_player {

std::string startup_line(const pennon_desktop::startup::Startup& startup,
                         std::optional<std::chrono::milliseconds> play_pressed_before) {
    using pennon_desktop::startup::Milestone;
    constexpr std::pair<Milestone, const char*> order[] = {{Milestone::GraphicsReady, "graphics ready"},
                                                           {Milestone::WindowShown, "window shown"},
                                                           {Milestone::MovieLoaded, "movie loaded"},
                                                           {Milestone::FirstFrame, "first frame"}};
    std::string list;
    for (const auto& [m, name] : order) {
        auto at = startup.at(m);
        if (!at) continue;
        // Tests the list and not the index, so a skipped first milestone leaves no leading comma.
        if (!list.empty()) list += ", ";
        // The double count keeps fractions of a second: 1500 ms comes out as 1.5.
        list += fmt::format("{} at {} s", name, std::chrono::duration<double>(*at).count());
    }
    std::string play;
    if (play_pressed_before)
        play = fmt::format(", Play pressed {} s before it started",
                           std::chrono::duration<double>(*play_pressed_before).count());
    return fmt::format("Startup, since the process started{}: {}", play, list);
}

}  // namespace pennon_player
