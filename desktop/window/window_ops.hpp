#pragma once
// Small operations on the window and its players: the application's icon and
// the two renderer switches the user toggles (lower resolution when slow,
// softer edges).
#include <filesystem>
#include <span>
#include <string_view>

struct SDL_Window;
namespace pennon_core {
struct SharedPlayer;
}

namespace pennon_window {

// The file of the application's icon in its resource folder.
inline constexpr const char* icon_file = "AppIcon.bmp";

// Makes "AppIcon.bmp" of `resources` the window's icon; a missing or
// unreadable icon changes nothing and says nothing. True when it was set.
bool set_icon(SDL_Window* window, const std::filesystem::path& resources);
// The folder of the running program, where its resources are.
std::filesystem::path resource_folder();

// Each logs its line, then tells every player's renderer in turn (a player
// whose lock is held is a fault).
void apply_auto_scale(std::span<pennon_core::SharedPlayer* const> players, bool on, std::string_view why);
void apply_softer_edges(std::span<pennon_core::SharedPlayer* const> players, bool on, std::string_view why);

}  // namespace pennon_window
