#pragma once
// The movie's own part of the context menu: the root clip the built-in items
// act on, and an ActionScript 3 root's contextMenu with its custom items.
#include "core/input/context_menu.hpp"
#include "core/player/update_context.hpp"

namespace pennon_timeline {

using pennon_core::UpdateContext;

void root_clip_menu_facts(UpdateContext& ctx, pennon_core::ContextMenuFacts& facts);
void movie_menu(UpdateContext& ctx, pennon_core::MovieMenu& menu);
void run_movie_menu_item(UpdateContext& ctx, const pennon_core::ContextMenuCallback& item);
void menu_root_play(UpdateContext& ctx, bool play);
// Rewind (0: to frame 1, stopped), forward (1) or back (-1).
void menu_root_step(UpdateContext& ctx, int step);

}  // namespace pennon_timeline
