#pragma once
// One game the user asked for: built from the page's play message, owned by its
// start and, while the user signs in, by the sign-in window.
#include <optional>
#include <string>

namespace pennon_launcher {

struct Game {
    // The game's address as the page gave it.
    std::string url;
    // The game's shown name.
    std::optional<std::string> name;
    // The page's short key for the game.
    std::optional<std::string> key;
};

}  // namespace pennon_launcher
