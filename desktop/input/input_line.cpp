/*
 * Gathers held keys and controller state into plain lists and lets held_input::describe word them.
 */
#include "desktop/input/input_line.hpp"

#include "desktop/input/gamepads.hpp"
#include "desktop/input/held_keys.hpp"
#include "frontend-utils/held_input.hpp"

namespace pennon_desktop::input {

std::string input_line(const HeldKeys& keys, const Gamepads* pads, pennon_platform::Instant now) {
    namespace hi = pennon_frontend::held_input;
    std::vector<hi::HeldKey> held;
    // Names are copied into owned strings, and ages become nanoseconds.
    for (const auto& [name, age] : keys.ages(now))
        held.push_back({std::string(name), std::chrono::duration_cast<std::chrono::nanoseconds>(age)});
    std::optional<std::vector<hi::Controller>> controllers;
    if (pads) {
        // Engaging the optional first keeps two cases apart: an empty list means pads were read
        // and none was held, no list means they were not read.
        controllers.emplace();
        for (const auto& note : pads->held_pads()) {
            hi::Controller c{note.name, {}};
            for (const auto& [axis, value] : note.axes) c.active_axes.push_back({axis, static_cast<float>(value)});
            controllers->push_back(std::move(c));
        }
    }
    return hi::describe(held, controllers);
}

}  // namespace pennon_desktop::input
