#pragma once
// The two programs of the desktop: the player ("pennon") and the launcher
// ("pennon-launcher"), side by side in one folder.
#include <filesystem>
#include <optional>
#include <string_view>

namespace pennon_launcher {

inline constexpr std::string_view player_program_name = "pennon";
inline constexpr std::string_view launcher_program_name = "pennon-launcher";

// The player program beside the running one; none when this process's own
// path can't be read.
std::optional<std::filesystem::path> player_program();

}  // namespace pennon_launcher
