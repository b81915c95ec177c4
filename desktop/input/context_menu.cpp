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
    const std::size_t items = player.prepare_context_menu(desktop_menu_items()).items.size();
    if (saved_frame_interpolation) {
        const std::optional<bool> saved = saved_frame_interpolation();
        if (!saved) {
            smooth_motion_.reset();
        } else if (smooth_motion_ != saved) {
            smooth_motion_ = saved;
            PENNON_INFO("pennon_desktop::app", "Smooth Motion: {} as saved", *saved ? "true" : "false");
            player.set_frame_interpolation(*saved);
        }
    }
    PENNON_INFO("pennon_desktop::app", "Context menu: {} items, not shown (no GUI in this build)", items);
    // Closed unchosen: the release it stands in for, and its items forgotten.
    player.handle_event(pe::MouseUp{x, y, pennon_core::MouseButton::Right});
    player.clear_custom_menu_items();
    return items;
}

}  // namespace pennon_desktop::input
