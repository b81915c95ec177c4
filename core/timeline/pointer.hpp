#pragma once
// The mouse's side of the display list: the pick of the topmost interactive
// object under a stage point, the pointer state machine that turns hover and
// button changes into clip events, drags begun by script, and the small
// matching rules they share (same timeline instance, track as menu, the
// unpressed look).
#include <cstdint>
#include <optional>

#include "core/display/focus_tracker.hpp"
#include "core/display/interactive.hpp"
#include "core/input/input_service.hpp"

namespace pennon_timeline {

using pennon_core::UpdateContext;
using pennon_display::DisplayObject;
using pennon_display::InteractiveObject;

// The topmost interactive object at a stage point; `require_button_mode`
// asks for objects that act as buttons.
std::optional<InteractiveObject> run_mouse_pick_at(UpdateContext& ctx, std::int32_t x, std::int32_t y,
                                                   bool require_button_mode);

// Whether two objects are the same timeline instance (walking both parent
// chains in step), so a rebuilt AVM1 object keeps its hover or press.
bool check_display_object_equality(const DisplayObject& a, const DisplayObject& b);
// The first object under `container`, depth first from the bottom, that is
// the same timeline instance as `target`.
std::optional<DisplayObject> find_first_character_instance(const DisplayObject& container, const DisplayObject& target);
// Whether a drag from this object to another gives drag events to the items
// crossed and a release to the one under the pointer.
bool tracks_as_menu(UpdateContext& ctx, const InteractiveObject& o);
// Puts a pressed object back into its unpressed look.
void show_unpressed(UpdateContext& ctx, const InteractiveObject& o, bool over);

// The pointer state machine; true when the events it delivered ask for a
// new picture. `handled` is set when a delivered event was taken.
bool update_mouse_state(UpdateContext& ctx, const pennon_core::PointerFacts& pointer, std::uint8_t changed_buttons,
                        bool moved, bool& handled);

// Drags. `bounds` in the parent's coordinates (invalid: none); a reversed
// rectangle is put in order.
void start_drag(UpdateContext& ctx, const DisplayObject& o, pennon_core::TwipsPoint pointer, bool lock_center,
                pennon_display::Rect bounds);
void stop_drag(UpdateContext& ctx);
// The dragged object follows the pointer; a dragged clip finds its drop target.
void update_drag(UpdateContext& ctx, const pennon_core::PointerFacts& pointer);
// What a dragged clip was last dropped over.
std::optional<DisplayObject> drop_target(const DisplayObject& clip);

}  // namespace pennon_timeline
