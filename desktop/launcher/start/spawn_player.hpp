#pragma once
// Starting the player by argument vector (never through a shell), with an
// environment of its own; standard streams inherited.
#include "desktop/launcher/players/child_process.hpp"
#include "desktop/launcher/start/player_command.hpp"

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace pennon_launcher {

// The started process, or the errno of the failure.
std::expected<players::ChildProcess, int> spawn_player(const std::filesystem::path& program,
                                                       const std::vector<std::string>& args, const Environment& env);

// The user's message for a failed start (and the log line is written).
std::string start_failure_message(const std::filesystem::path& program, int error);

}  // namespace pennon_launcher
