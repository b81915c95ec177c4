#pragma once
// The desktop portal's colour scheme (org.freedesktop.appearance
// "color-scheme" through org.freedesktop.portal.Settings) over D-Bus: the
// system's light or dark appearance on Linux.
#include <cstdint>
#include <optional>
#include <string>

#include "desktop/gui/theme/theme.hpp"

namespace pennon_gui {

// The portal's value: 1 prefers dark, 2 prefers light, 0 has no preference
// and so keeps the default light look; other values tell nothing.
std::optional<Theme> theme_from_color_scheme(std::uint32_t value);

// Asks the portal on the bus at `bus_address` (the session bus when empty);
// nothing when there is no bus, no portal or no such setting, or when no
// answer comes within `timeout_ms`.
std::optional<Theme> read_portal_theme(const std::string& bus_address = {}, int timeout_ms = 1000);

}  // namespace pennon_gui
