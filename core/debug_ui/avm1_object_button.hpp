#pragma once
// A button that opens an AVM1 object's window: clicking it asks for the
// window with a new handle of the object.
#include <string_view>
#include <vector>

#include "core/avm1/object.hpp"
#include "core/debug/debug_message.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_debug_ui {

void open_avm1_object_button(pennon_core::UpdateContext& ctx, std::vector<pennon_core::Message>& messages,
                             pennon_core::avm1::Object object, std::string_view text);

}  // namespace pennon_debug_ui
