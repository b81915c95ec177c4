#pragma once
// What a start carries besides the game and the player: the movies of the
// game's page and the start record.
#include "desktop/launcher/embedded_movie/embedded_movie.hpp"
#include "desktop/launcher/entry/parts.hpp"
#include "desktop/launcher/events/game.hpp"
#include "desktop/launcher/events/player.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pennon_launcher {

struct PageMovies {
    embedded_movie::EmbeddedMovie movie;
    std::vector<embedded_movie::EmbeddedMovie> companions;
    std::optional<std::string> title;
    bool beside = false;
};

// The id `Starting` gave and when Play was pressed.
using StartRecord = parts::StartRecord;

}  // namespace pennon_launcher
