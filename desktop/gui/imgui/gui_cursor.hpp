#pragma once
// The pointer cursor the window shows, from the GUI or from the movie.
#include <cstdint>

struct SDL_Window;

namespace pennon_gui {

enum class GuiCursor : std::uint8_t {
    Hidden,
    Default,
    PointingHand,
    Text,
    Grab,
    Progress,
    ResizeAll,
    ResizeVertical,
    ResizeHorizontal,
    ResizeNeSw,
    ResizeNwSe,
    NotAllowed,
};

// The toolkit's cursor (an ImGuiMouseCursor) as ours.
GuiCursor cursor_from_toolkit(int toolkit_cursor);
// Shows the cursor over the window (the system cursors are made once).
void show_cursor(GuiCursor cursor);

}  // namespace pennon_gui
