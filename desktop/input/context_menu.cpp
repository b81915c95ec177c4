/*
 * Builds the player's context menu for a right press, first bringing the player's frame
 * interpolation in line with the saved choice, then either hands the items and the closing release
 * to the GUI or closes the menu at once.
 */
#include "desktop/input/context_menu.hpp"

#include "base/log.hpp"
#include "core/input/context_menu.hpp"
#include "core/player/player.hpp"

namespace pennon_desktop::input {

pennon_core::BuiltinItemFlags desktop_menu_items() {
    pennon_core::BuiltinItemFlags f;
    f.forward_and_back = f.loop = f.play = f.rewind = f.save = false;
    f.print = f.quality = f.zoom = true;
    return f;
}

std::size_t ContextMenus::open(pennon_core::Player& player, double x, double y) {
    namespace pe = pennon_core::player_event;
    std::vector<pennon_core::ContextMenuItem> items = player.prepare_context_menu(desktop_menu_items()).items;
    // Counted before the items are moved into show.
    const std::size_t count = items.size();
    if (saved_frame_interpolation) {
        const std::optional<bool> saved = saved_frame_interpolation();
        // The player is told only when the saved value differs from the last one applied. An empty
        // answer forgets that one, so the next saved value is applied even if it equals it.
        if (!saved) {
            smooth_motion_.reset();
        } else if (smooth_motion_ != saved) {
            smooth_motion_ = saved;
            PENNON_INFO("pennon_desktop::app", "Smooth Motion: {} as saved", *saved ? "true" : "false");
            player.set_frame_interpolation(*saved);
        }
    }
    const pennon_core::PlayerEvent close_event = pe::MouseUp{x, y, pennon_core::MouseButton::Right};
    if (show) {
        show(player, std::move(items), close_event);
        return count;
    }
    // Nobody to show it: closed unchosen, the player gets its release and forgets the items.
    player.handle_event(close_event);
    player.clear_custom_menu_items();
    return count;
}

}  // namespace pennon_desktop::input
