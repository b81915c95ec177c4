#pragma once
// The button naming a display object's AVM2 script object by its address;
// clicking it opens the object's window.
#include <vector>

#include "core/debug/debug_message.hpp"
#include "gc/gc.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_debug_ui {

void open_avm2_object_button(pennon_core::UpdateContext& ctx, std::vector<pennon_core::Message>& messages,
                             pennon_gc::GcErased script_object);

}  // namespace pennon_debug_ui
