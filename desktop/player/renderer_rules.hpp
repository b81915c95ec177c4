#pragma once
// The renderer step's rules that need no device: the window's size against
// the device's largest texture, the game-mode line, and the RAM figure the
// renderers are told.
#include <cstdint>
#include <optional>
#include <string>

#include "desktop/cli.hpp"

namespace pennon_player {

// Why a view of that size can't be drawn on a device whose largest 2D
// texture side is `limit`; none when it fits.
std::optional<std::string> size_refusal(std::uint32_t limit, std::uint32_t width, std::uint32_t height);

// Game mode asked for: a warning, since this platform has none.
void say_game_mode(pennon_desktop::GameModePreference preference);

// The RAM figure with the test override (PENNON_TEST_RAM_MB) applied: the
// smaller of the two, the system's 0 counting as 3 GiB; none without the
// system's figure.
std::optional<std::uint64_t> capped_ram(std::optional<std::uint64_t> system,
                                        std::optional<std::uint64_t> test_override);

}  // namespace pennon_player
