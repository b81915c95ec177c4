#pragma once
// The cursor a movie asks for over the window, through the desktop's UI backend.
#include "desktop/gui/imgui/gui_cursor.hpp"

#include <optional>

namespace pennon_core {
class UiBackend;
}

namespace pennon_gui {

// Hidden when the movie hides the mouse, else its arrow, hand or text beam;
// none for a backend that isn't the desktop's.
std::optional<GuiCursor> movie_cursor(const pennon_core::UiBackend& ui);

}  // namespace pennon_gui
