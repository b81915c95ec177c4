#pragma once
// An ActionScript 1/2 movie's part of the context menu: the `menu` of the
// object under the pointer or of a parent, read with its getters run.
#include "core/display/display_object.hpp"
#include "core/input/context_menu.hpp"
#include "core/player/update_context.hpp"

namespace pennon_timeline {

// False when neither the object, its parents nor the root has a script
// object of this kind: the menu is then the ActionScript 3 root's.
bool avm1_movie_menu(pennon_core::UpdateContext& ctx, std::optional<pennon_display::DisplayObject> picked,
                     std::optional<pennon_display::DisplayObject> root, pennon_core::MovieMenu& menu);
// Calls a chosen item's onSelect with the menu's owner and the item.
void run_avm1_menu_item(pennon_core::UpdateContext& ctx, std::uint64_t item);

}  // namespace pennon_timeline
