#pragma once
// The launcher's top-level windows: title, icon, size, fitted on the screen.
#include <string>
#include <string_view>

typedef struct _GtkWindow GtkWindow;

namespace pennon_launcher {

inline constexpr std::string_view LAUNCHER_TITLE = "Orvex Games Launcher · The Fraymark Engine";
inline constexpr std::string_view LAUNCHER_VERSION_NUMBER = "8.1.0";

// "{title} v{version}".
std::string launcher_window_title();

// A new top-level window (a floating reference the caller owns), fitted on
// its screen and shown. Panics when there is no display to show it on.
GtkWindow* make_top_window(const std::string& title, int width, int height);

}  // namespace pennon_launcher
