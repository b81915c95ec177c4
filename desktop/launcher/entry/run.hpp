#pragma once
// The launcher role of the executable: started without a movie.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pennon_launcher {

inline constexpr std::string_view launcher_title = "Orvex Games Launcher · The Fraymark Engine";

// Takes the single-instance role, opens the launcher window on the page (the
// built-in one when none is given) and runs the event loop until the launcher
// quits. Exits with 0 after quitting or when another launcher keeps the role,
// 70 when the page can't be shown.
[[noreturn]] void run(std::optional<std::string> page, std::optional<std::filesystem::path> program,
                      std::vector<std::string> player_args, std::string version);

}  // namespace pennon_launcher
