#pragma once
// Text fields on the display list: the player's input reaching the focused
// field, the mouse on fields (presses, drags, the wheel, links, picks), and
// what editing tells the scripts. The editing itself is core/text's.
#include <memory>
#include <optional>

#include "core/display/display_object.hpp"
#include "core/input/input_manager.hpp"
#include "core/input/input_service.hpp"
#include "core/seams/display_kinds.hpp"

namespace pennon_text {
class EditTextData;
}

namespace pennon_timeline {

using pennon_core::UpdateContext;
using pennon_display::DisplayObject;

// The field of an EditText object; null for any other object.
pennon_text::EditTextData* edit_text_of(const DisplayObject& o);

// The display list's rules of text fields, for a player's kinds.
std::unique_ptr<pennon_core::EditTextRules> make_edit_text_rules();

// Typed text, editing commands and input-method events to the focused field;
// true when a field took the event.
bool edit_text_input(UpdateContext& ctx, const pennon_core::InputEvent& event);
// The same to a given field, focused or not.
bool edit_text_input_to(UpdateContext& ctx, const DisplayObject& field, const pennon_core::InputEvent& event);

// A mouse move while a field is the pressed object extends its selection
// from the press's anchor.
void edit_text_drag(UpdateContext& ctx, const DisplayObject& pressed, pennon_core::TwipsPoint at);

// The stage point a field's press maps, as the pointer state last saw it.
void note_pointer_position(UpdateContext& ctx, pennon_core::TwipsPoint at);

}  // namespace pennon_timeline
