#pragma once
// Values across the script seam: the core's few kinds and the machine's.
#include <span>
#include <vector>

#include "core/avm2/context.hpp"
#include "core/avm2/value.hpp"
#include "core/seams/script_value.hpp"

namespace pennon_avm2_flash {

namespace avm2 = pennon_core::avm2;

avm2::Value to_value(avm2::Context& cx, const pennon_core::ScriptValue& v);
std::vector<avm2::Value> to_values(avm2::Context& cx, std::span<const pennon_core::ScriptValue> vs);
pennon_core::ScriptValue to_script_value(const avm2::Value& v);

}  // namespace pennon_avm2_flash
