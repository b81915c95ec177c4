/*
 * Asks the portal afresh on every call, blocking the caller meanwhile.
 */
#include "desktop/gui/theme/portal_window.hpp"

#include "desktop/gui/theme/portal_color_scheme.hpp"

namespace pennon_gui {

std::optional<Theme> PortalThemeWindow::theme() { return read_portal_theme(bus_address_); }

}  // namespace pennon_gui
