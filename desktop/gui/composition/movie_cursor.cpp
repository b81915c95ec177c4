/*
 * Picks the window's cursor from the state of the movie's UI backend.
 */
#include "desktop/gui/composition/movie_cursor.hpp"

#include "desktop/host/ui_backend.hpp"

namespace pennon_gui {
std::optional<GuiCursor> movie_cursor(const pennon_core::UiBackend& ui) {
    // The desktop gives a player no other UI backend.
    const auto* desktop = dynamic_cast<const pennon_desktop::host::DesktopUiBackend*>(&ui);
    if (desktop == nullptr) return std::nullopt;
    // Visibility is asked first, so a movie that hides the mouse while its cursor is a hand still
    // gets no cursor.
    if (!desktop->mouse_visible()) return GuiCursor::Hidden;
    switch (desktop->mouse_cursor()) {
        case pennon_core::MouseCursor::Hand: return GuiCursor::PointingHand;
        case pennon_core::MouseCursor::IBeam: return GuiCursor::Text;
        // Falls out to the default below, which also serves a value outside the three named.
        case pennon_core::MouseCursor::Arrow: break;
    }
    return GuiCursor::Default;
}

}  // namespace pennon_gui
