// The window's redraw meeting a lost device set, or a software adapter whose
// GPU retry is due: the window's players are handed to recovery before any
// of them is locked for the frame.
#include "desktop/gui/controller/gui_controller.hpp"
#include "desktop/player/active_player.hpp"
#include "desktop/player/controller.hpp"

namespace pennon_gui {

bool GuiController::recover_at_redraw(const pennon_player::PlayerController& players) {
    auto list = [&] {
        std::vector<pennon_player::ActivePlayer*> out;
        out.reserve(players.players().size());
        for (const auto& p : players.players()) out.push_back(p.get());
        return out;
    };
    if (!device_lost()) {
        // Only on a software adapter after a loss, once a minute.
        if (replacements.retry_at && pennon_platform::now() >= *replacements.retry_at) (void)retry_gpu_if_due(list());
        return true;
    }
    if (replace_lost_device(list())) return true;
    // Paced or failed: the next redraw tries again.
    if (request_redraw) request_redraw();
    return false;
}

}  // namespace pennon_gui
