#pragma once
// A named image drawn in a window through the frame's textures.
#include <optional>

#include "core/debug_ui/gui_textures.hpp"

namespace pennon_debug_ui {

// At `size` points, or at the image's own pixel size; the room is kept when
// no texture could be made.
void show_gui_image(std::string_view name, const GuiImage& image, std::uint64_t version,
                    std::optional<ImVec2> size = std::nullopt);

}  // namespace pennon_debug_ui
