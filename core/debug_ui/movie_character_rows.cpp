/*
 * Copies a movie's library into plain vectors, then builds the sorted and filtered rows from that
 * copy. The sort works on a second copy of the characters, so the caller's MovieLibraryCopy is
 * left as it was.
 */
#include "core/debug_ui/movie_character_rows.hpp"

#include <algorithm>

#include "base/text.hpp"
#include "core/debug_ui/lowercase_filter.hpp"
#include "wstr/utf8.hpp"

namespace pennon_debug_ui {

MovieLibraryCopy copy_movie_library(const pennon_library::MovieLibrary& library) {
    MovieLibraryCopy copy;
    library.for_each_character([&](std::uint16_t id, const pennon_library::Character& character) {
        copy.characters.emplace_back(id, pennon_library::character_kind_name(character));
    });
    // The order of the exports is carried over, because movie_character_rows searches them from
    // the back.
    for (const auto& [name, id] : library.exports())
        copy.exports.emplace_back(pennon_wstr::WStrToUtf8(name.as_wstr()).to_utf8_lossy().into_string(), id);
    return copy;
}

std::vector<MovieCharacterRow> movie_character_rows(const MovieLibraryCopy& library, std::string_view search) {
    auto characters = library.characters;
    std::sort(characters.begin(), characters.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const std::string key = pennon::ascii_lowercase(search);
    std::vector<MovieCharacterRow> rows;
    for (const auto& [id, kind] : characters) {
        // The name registered last wins.
        std::string name;
        // With exports ("a", 3) and ("b", 3), id 3 gets "b". An id without an export keeps an
        // empty name.
        for (auto it = library.exports.rbegin(); it != library.exports.rend(); ++it) {
            if (it->second == id) {
                name = it->first;
                break;
            }
        }
        // The key may sit anywhere in either text: "2" keeps id 12 whatever its name.
        if (!holds_lowercase_key(std::to_string(id), key) && !holds_lowercase_key(name, key)) continue;
        rows.push_back(MovieCharacterRow{id, kind, std::move(name)});
    }
    return rows;
}

}  // namespace pennon_debug_ui
