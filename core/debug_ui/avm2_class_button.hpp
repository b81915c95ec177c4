#pragma once
// The button standing for an AS3 class wherever a debug window lists one:
// labelled with the class's name, it asks for the class's window.
#include <vector>

#include "core/avm2/class.hpp"
#include "core/debug/debug_message.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_debug_ui {

// No class (an object without one) shows a dimmed "None".
void show_avm2_class(pennon_core::UpdateContext& ctx, pennon_core::avm2::Class cls,
                     std::vector<pennon_core::Message>& messages);

}  // namespace pennon_debug_ui
