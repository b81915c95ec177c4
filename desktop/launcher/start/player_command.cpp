/*
 * Builds the player's argument list from the movies, the title and the player's own settings. The
 * main movie's address comes first, then the options, with companion_name supplying a label for
 * each companion.
 */
#include "desktop/launcher/start/player_command.hpp"

#include <fmt/format.h>

namespace pennon_launcher {

std::string companion_name(const embedded_movie::EmbeddedMovie& companion) {
    if (companion.name) return *companion.name;
    std::string path = companion.url.path();
    std::string name;
    if (path.starts_with("/")) {
        // The segment is cut out before decoding, so an encoded slash stays part of the name.
        // "/games/My%20Game.v2.swf" gives "My Game.v2": just the last extension goes, and a
        // leading dot isn't taken for one. A path ending in a slash leaves the name empty, and the
        // full address is used.
        std::string decoded = pennon_url::utf8_lossy(pennon_url::percent_decode(path.substr(path.rfind('/') + 1)));
        std::size_t dot = decoded.rfind('.');
        if (dot != std::string::npos && dot != 0) decoded.resize(dot);
        name = std::move(decoded);
    }
    return name.empty() ? companion.url.href() : name;
}

std::vector<std::string> player_arguments(const PageMovies& movies, const std::optional<std::string>& title,
                                          const Player& player) {
    std::vector<std::string> args{movies.movie.url.href(), "--tcp-connections", "allow"};
    if (title) args.push_back(fmt::format("--title={}", *title));
    for (const auto& c : movies.companions) {
        args.push_back(fmt::format("--companion={}", c.url.href()));
        args.push_back(fmt::format("--companion-name={}", companion_name(c)));
    }
    if (!movies.companions.empty() && movies.beside) args.emplace_back("--companion-beside");
    auto add_pairs = [&](const std::vector<std::pair<std::string, std::string>>& pairs) {
        for (const auto& [k, v] : pairs)
            if (!k.empty()) args.push_back(fmt::format("-P{}={}", k, v));
    };
    // The address's query pairs go before the movie's own parameters, and a key present in both is
    // passed twice. Pairs with an empty key are skipped. The player's extra arguments come last.
    add_pairs(movies.movie.url.query_pairs());
    add_pairs(movies.movie.parameters());
    for (const auto& a : player.args) args.push_back(a);
    return args;
}

}  // namespace pennon_launcher
