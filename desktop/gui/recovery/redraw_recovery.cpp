// The window's redraw meeting a lost device set: the window's players are
// handed to recovery before any of them is locked for the frame.
#include "desktop/gui/controller/gui_controller.hpp"
#include "desktop/player/active_player.hpp"
#include "desktop/player/controller.hpp"

namespace pennon_gui {

bool GuiController::recover_at_redraw(const pennon_player::PlayerController& players) {
    if (!device_lost()) return true;
    std::vector<pennon_player::ActivePlayer*> list;
    list.reserve(players.players().size());
    for (const auto& p : players.players()) list.push_back(p.get());
    if (replace_lost_device(list)) return true;
    // Paced or failed: the next redraw tries again.
    if (request_redraw) request_redraw();
    return false;
}

}  // namespace pennon_gui
