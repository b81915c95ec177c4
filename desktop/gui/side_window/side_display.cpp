/*
 * Three tests on the companion's pane, each false when there is none; window_allowed decides
 * whether an OwnWindow placement means a window or a pane beside the movie.
 */
#include "desktop/gui/side_window/side_display.hpp"

namespace pennon_gui {

bool own_window_wanted(const CompanionPane& pane) {
    return pane && pane->window_allowed && pane->placement == pennon_frontend::Placement::OwnWindow;
}

bool shown_beside(const CompanionPane& pane) {
    if (!pane) return false;
    return pane->placement == pennon_frontend::Placement::Beside ||
           (pane->placement == pennon_frontend::Placement::OwnWindow && !pane->window_allowed);
}

bool room_for_companion(const CompanionPane& pane) {
    if (!pane) return false;
    // Where no window may open, room is kept whatever the placement.
    if (!pane->window_allowed) return true;
    return pane->last_placement != pennon_frontend::Placement::OwnWindow;
}

}  // namespace pennon_gui
