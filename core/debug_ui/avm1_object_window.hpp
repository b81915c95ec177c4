#pragma once
// The AVM1 object window's body: the panel row, then the object's properties
// (sorted, filtered, each value read again and editable in place) or, for a
// style sheet object, its styles.
#include <vector>

#include "core/avm1/object.hpp"
#include "core/debug/avm1_object_window_state.hpp"
#include "core/debug/debug_message.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_debug_ui {

void show_avm1_object_window(pennon_core::Avm1ObjectWindow& window, pennon_core::avm1::Object object,
                             pennon_core::avm1::Activation& activation, pennon_core::UpdateContext& ctx,
                             std::vector<pennon_core::Message>& messages);
// Writes as a script assignment does; a failure is logged and otherwise ignored.
void write_avm1_value(pennon_core::avm1::Object object, pennon_common::avm_string::AvmString key,
                      const pennon_core::avm1::Value& value, pennon_core::avm1::Activation& activation);

}  // namespace pennon_debug_ui
