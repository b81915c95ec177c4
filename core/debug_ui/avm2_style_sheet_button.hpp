#pragma once
// The edit text panel's "Style Sheet" value for a text field of an AS3
// movie: the button of the StyleSheet object its styleSheet names, by the
// object's address; a click asks for that object's window.
#include <vector>

#include "core/debug/debug_message.hpp"
#include "core/display/display_object.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_debug_ui {

// False, drawing nothing, when the field has no AVM2 style sheet object.
bool show_avm2_style_sheet_button(pennon_core::UpdateContext& ctx, std::vector<pennon_core::Message>& messages,
                                  const pennon_display::DisplayObject& field);

}  // namespace pennon_debug_ui
