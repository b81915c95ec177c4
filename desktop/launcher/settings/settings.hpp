#pragma once
// The launcher's four switches: top-level booleans of the player's
// "preferences.toml", so that a switch changed here reaches every game.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace pennon_launcher::settings {

// The player's preferences file; none without a home folder.
std::optional<std::filesystem::path> player_preferences();

// Each reads the file anew; off when the key, the file or its TOML is missing
// or the key holds anything but a boolean.
bool smooth_motion();
bool auto_scale();
bool softer_edges();
bool exit_to_tray();

// The error text of a save that didn't happen.
using Saved = std::expected<void, pennon::Error>;
Saved set_smooth_motion(bool on);
Saved set_auto_scale(bool on);
Saved set_softer_edges(bool on);
Saved set_exit_to_tray(bool on);

// A top-level boolean of that file.
bool read_switch(std::string_view key);
// Sets it in place, keeping the rest of the text. A file that exists but can't
// be read or parsed is left alone and the save refused.
Saved save_switch(std::string_view key, bool on);

}  // namespace pennon_launcher::settings
