#pragma once
// The context menu of an unhandled right press. This build has no interface
// to show it, so it is built by the player, said in the log and closed at
// once: the movie gets the release the menu stands in for, and no input ever
// waits on a menu nobody shows.
#include <cstddef>
#include <functional>
#include <optional>

namespace pennon_core {
class Player;
struct BuiltinItemFlags;
}  // namespace pennon_core

namespace pennon_desktop::input {

// The built-in items a desktop menu offers: print, quality and zoom.
pennon_core::BuiltinItemFlags desktop_menu_items();

class ContextMenus {
public:
    // Re-reads the saved Smooth Motion choice (another window may have changed
    // it); without it the choice is not re-read.
    std::function<std::optional<bool>()> saved_frame_interpolation;

    // Opens and closes the menu at (x, y) in movie coordinates; the number of items.
    std::size_t open(pennon_core::Player& player, double x, double y);

private:
    std::optional<bool> smooth_motion_;
};

}  // namespace pennon_desktop::input
