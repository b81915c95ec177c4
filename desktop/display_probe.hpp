#pragma once
// Whether a window could really be shown: a display named in the environment
// may be gone or hang (a closed remote session, a stopped server), and asking
// it through a toolkit could block a crashing process for good.
#include <chrono>
#include <string_view>

namespace pennon_desktop::display_probe {

// The X server named by DISPLAY, or the Wayland compositor named by
// WAYLAND_DISPLAY, answers within the time.
bool display_answers(std::chrono::milliseconds within);

// An X server at `display` (":1", "host:0.0", "unix:2", or a socket path
// followed by ":n") answers the connection set-up within the time: any reply,
// an authentication failure included, is an answer.
bool x_display_answers(std::string_view display, std::chrono::milliseconds within);

// A Wayland compositor takes a connection at `name` (a path, or a name under
// `runtime_dir`) within the time.
bool wayland_display_answers(std::string_view name, std::string_view runtime_dir, std::chrono::milliseconds within);

}  // namespace pennon_desktop::display_probe
