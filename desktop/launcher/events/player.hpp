#pragma once
// How a game's player process is started: one value per launcher run, copied
// for every start.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pennon_launcher {

struct Player {
    // Placed after all others on every player's command line.
    std::vector<std::string> args;
    // The launcher's own executable; none when it can't be told.
    std::optional<std::filesystem::path> program;
};

}  // namespace pennon_launcher
