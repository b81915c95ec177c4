#pragma once
// The class of an AVM2 object named by its qualified name.
#include <vector>

#include "core/avm2/class.hpp"
#include "core/debug/debug_message.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_debug_ui {

void show_avm2_class(pennon_core::UpdateContext& ctx, pennon_core::avm2::Class cls,
                     std::vector<pennon_core::Message>& messages);

}  // namespace pennon_debug_ui
