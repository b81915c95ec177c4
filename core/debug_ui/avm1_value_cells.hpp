#pragma once
// The cells of one row of the AVM1 object window: the value cell by the
// value's kind (a checkbox, the number and string editors, object and clip
// buttons) and the type selector; each gives the value to write when the
// user asked for one.
#include <optional>
#include <vector>

#include "core/avm1/value.hpp"
#include "core/debug/avm1_object_window_state.hpp"
#include "core/debug/debug_message.hpp"

namespace pennon_core {
struct UpdateContext;
}
namespace pennon_core::avm1 {
class Activation;
}

namespace pennon_debug_ui {

std::optional<pennon_core::avm1::Value> show_avm1_value_cell(pennon_core::Avm1ObjectWindow& window,
                                                             pennon_wstr::WStr key,
                                                             const pennon_core::avm1::Value& value,
                                                             pennon_core::avm1::Activation& activation,
                                                             pennon_core::UpdateContext& ctx,
                                                             std::vector<pennon_core::Message>& messages);
// The combo of value kinds: choosing one gives that kind's default value.
std::optional<pennon_core::avm1::Value> show_avm1_type_selector(const pennon_core::avm1::Value& value,
                                                                pennon_core::avm1::Activation& activation);

}  // namespace pennon_debug_ui
