/*
 * Small decisions about size, game mode and memory, kept free of any device so that plain numbers
 * are enough to run them.
 */
#include "desktop/player/renderer_rules.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/log.hpp"

namespace pennon_player {

std::optional<std::string> size_refusal(std::uint32_t limit, std::uint32_t width, std::uint32_t height) {
    // The limit itself fits: with 8192, a side of 8192 passes and 8193 is refused.
    if (width <= limit && height <= limit) return std::nullopt;
    return fmt::format("Render target texture cannot be larger than {}px on either dimension (requested {} x {})",
                       limit, width, height);
}

void say_game_mode(pennon_desktop::GameModePreference preference) {
    if (preference == pennon_desktop::GameModePreference::On)
        PENNON_WARN("pennon_desktop::player", "Cannot enable GameMode, as it is supported only on Linux");
}

std::optional<std::uint64_t> capped_ram(std::optional<std::uint64_t> system,
                                        std::optional<std::uint64_t> test_override) {
    if (!system) return std::nullopt;
    // Without an override a system figure of 0 is passed on as 0; the 3 GiB stand in only for the
    // comparison below, where an override of 4 GiB then gives 3 GiB.
    if (!test_override) return system;
    const std::uint64_t own = *system == 0 ? std::uint64_t{3} << 30 : *system;
    return std::min(own, *test_override);
}

}  // namespace pennon_player
