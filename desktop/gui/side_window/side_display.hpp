#pragma once
// What the companion's placement asks of the windows: its own window, a pane
// beside the main movie, and the room the main window keeps for it.
#include "frontend-utils/side_pane.hpp"

#include <optional>

namespace pennon_gui {

// None: there is no companion.
using CompanionPane = std::optional<pennon_frontend::SidePane>;

bool own_window_wanted(const CompanionPane& pane);
// Beside, or its own window while one may not be used.
bool shown_beside(const CompanionPane& pane);
// Whether the main window is fitted with room for the companion.
bool room_for_companion(const CompanionPane& pane);

}  // namespace pennon_gui
