#pragma once
// The input a headless run plays: key presses and mouse moves, presses and
// releases, each given at the frame before which the player gets it. One
// event a line; '#' starts a comment:
//
//   FRAME key down|up CODE [CHARACTER]
//   FRAME mouse move X Y
//   FRAME mouse down|up X Y [left|right|middle]
//   FRAME focus in|out        (the window gains or loses focus)
//
// CODE is the key code scripts see; CHARACTER the one character the key
// types (derived from the code for letters, digits and the space when
// absent, and then typed as the code's lower case; a numpad key where only
// the numpad gives that code); a press of a printable character also types
// it, as a host's text input, into the focused text field. X and Y are stage
// pixels. Events of one frame go in the order written.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/input/player_event.hpp"

namespace pennon_loading::testing {

struct InputStep {
    std::uint64_t frame = 0;
    pennon_core::PlayerEvent event;
};

// The steps in frame order; the error names the line that is wrong.
std::expected<std::vector<InputStep>, std::string> parse_input_script(std::string_view text);
std::expected<std::vector<InputStep>, std::string> read_input_script(const std::filesystem::path& path);

// The key a host would describe for that code and character: scripts see
// that code and that character.
std::expected<pennon_core::KeyDescriptor, std::string> key_for(pennon_core::KeyCode code,
                                                               std::optional<char32_t> character);

}  // namespace pennon_loading::testing
