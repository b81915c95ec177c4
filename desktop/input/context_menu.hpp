#pragma once
// The context menu of an unhandled right press: the player builds its items
// for the point, and the window's GUI shows them. The player saw the press;
// the menu's close event (the right release at the press) stands in for the
// release it won't see while the menu is open.
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "core/input/player_event.hpp"

namespace pennon_core {
class Player;
struct BuiltinItemFlags;
struct ContextMenuItem;
}  // namespace pennon_core

namespace pennon_desktop::input {

// The built-in items a desktop menu offers: print, quality and zoom.
pennon_core::BuiltinItemFlags desktop_menu_items();

class ContextMenus {
public:
    // Re-reads the saved Smooth Motion choice (another window may have changed
    // it); without it the choice is not re-read.
    std::function<std::optional<bool>()> saved_frame_interpolation;
    // Hands the menu to the window's GUI, with the player still locked; the
    // GUI gives the player the close event when the menu goes. Without one
    // (no GUI) the menu closes at once, unchosen.
    std::function<void(pennon_core::Player& player, std::vector<pennon_core::ContextMenuItem> items,
                       pennon_core::PlayerEvent close_event)>
        show;
    // Whether the window's GUI holds an open menu: the window's mouse buttons
    // and wheel then go to the GUI only.
    std::function<bool()> is_open;

    // Opens the menu at (x, y) in movie coordinates; the number of items.
    std::size_t open(pennon_core::Player& player, double x, double y);
    bool menu_open() const { return is_open && is_open(); }

private:
    std::optional<bool> smooth_motion_;
};

}  // namespace pennon_desktop::input
