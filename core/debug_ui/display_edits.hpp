#pragma once
// The Display tab's changes to a live object, each with the step the object
// needs afterwards (caches made, dropped or invalidated).
#include <cstdint>

#include "core/display/display_object.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_debug_ui {

void edit_cache_as_bitmap(const pennon_display::DisplayObject& object, bool on);
// Nothing when the mode is the current one; else the parent's caches are invalidated.
void edit_blend_mode(const pennon_display::DisplayObject& object, std::uint8_t mode);
void edit_mouse_children(pennon_core::UpdateContext& ctx, const pennon_display::DisplayObject& container, bool on);
// The child list's flag in an ActionScript 3 movie, else the script property "tabChildren".
void edit_tab_children(pennon_core::UpdateContext& ctx, const pennon_display::DisplayObject& container, bool on);
// What the "Tab children enabled" box shows.
bool shown_tab_children(pennon_core::UpdateContext& ctx, const pennon_display::DisplayObject& container);

}  // namespace pennon_debug_ui
