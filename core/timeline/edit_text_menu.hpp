#pragma once
// The context menu's text items: what they read of the focused field under
// the mouse, and the editing command a chosen one runs on it.
#include "core/input/context_menu.hpp"
#include "core/timeline/edit_text_object.hpp"

namespace pennon_timeline {

// Fills `facts.text_field` when the focused text field is under the mouse.
void edit_text_menu_facts(UpdateContext& ctx, pennon_core::ContextMenuFacts& facts);

// Runs a text item's command on the focused text field.
void edit_text_menu_command(UpdateContext& ctx, pennon_core::TextMenuCommand command);

}  // namespace pennon_timeline
