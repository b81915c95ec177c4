#pragma once
// What every owner of a context menu does when it goes: the owning player
// gets the close event (the right button's release it never saw), and its
// custom items are cleared unless one was chosen — then the application
// clears them after running the item's callback, which still needs them.
namespace pennon_core {
class Player;
}

namespace pennon_gui {

class ContextMenu;

void close_context_menu(const ContextMenu& menu, pennon_core::Player& owner);

}  // namespace pennon_gui
