#pragma once
// The report form as the launcher page sends it.
#include <optional>
#include <string>
#include <string_view>

namespace pennon_launcher::reports {

inline constexpr std::size_t DESCRIPTION_CHARS = 1000;
inline constexpr std::size_t GAMECHAR_CHARS = 100;

struct Manual {
    std::string game, reason, description, gamechar;
    bool operator==(const Manual&) const = default;

    // A JSON object with the strings "game" and "reason" (one of the reason
    // keys); "description" and "gamechar" are optional and cut to their limits
    // in characters.
    static std::optional<Manual> parse(std::string_view json);
};

}  // namespace pennon_launcher::reports
