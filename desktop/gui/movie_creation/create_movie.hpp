#pragma once
// Movie creation's rules that stand on their own: the log line, the window's
// clear colour in beside mode and the tab names of a player list.
// `GuiController::create_movie` itself is declared with the controller.
#include "desktop/player/content.hpp"
#include "render/webgpu/webgpu.hpp"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace pennon_player {
class PlayerController;
}

namespace pennon_gui {

// "Opening {url}", or "Opening {url} within {folder}" with a root folder.
std::string opening_line(const pennon_player::ContentDescriptor& movie);

// Red 83 (alpha 1), given in linear light for an sRGB surface format.
std::array<double, 4> beside_clear_color(pennon_webgpu::TextureFormat surface_format);

// The players' names in order when two or more run as tabs (none beside);
// else empty, and no tab bar is shown.
std::vector<std::optional<std::string>> movie_tab_names_of(const pennon_player::PlayerController& players);

}  // namespace pennon_gui
