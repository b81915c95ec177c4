/*
 * Carries a closing menu's outcome over to its player, first the close event and then the clearing
 * of items.
 */
#include "desktop/gui/context_menu/close_contract.hpp"

#include "core/player/player.hpp"
#include "desktop/gui/context_menu/context_menu.hpp"

namespace pennon_gui {

void close_context_menu(const ContextMenu& menu, pennon_core::Player& owner) {
    owner.handle_event(menu.close_event());
    if (!menu.item_chosen()) owner.clear_custom_menu_items();
}

}  // namespace pennon_gui
