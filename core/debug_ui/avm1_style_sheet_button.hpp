#pragma once
// The edit text panel's "Style Sheet" value for a text field of an AVM1
// movie: the button of the style sheet object its script set, named by the
// object's address.
#include <vector>

#include "core/debug/debug_message.hpp"
#include "core/display/display_object.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_debug_ui {

// False, drawing nothing, when the field has no AVM1 style sheet object.
bool show_avm1_style_sheet_button(pennon_core::UpdateContext& ctx, std::vector<pennon_core::Message>& messages,
                                  const pennon_display::DisplayObject& field);

}  // namespace pennon_debug_ui
