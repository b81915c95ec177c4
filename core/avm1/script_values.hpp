#pragma once
// A machine value and the core's script value, both ways: how timers, the
// player side and the seams hand values across.
#include "core/avm1/value.hpp"
#include "core/seams/script_value.hpp"

namespace pennon_core::avm1 {

// The script object an erased handle names.
Object object_of(pennon_gc::GcErased e);
// A string becomes UTF-8, a clip reference its object (undefined once gone).
ScriptValue to_script(const Value& v);
Value from_script(pennon_gc::Mutation& mc, const ScriptValue& v);

}  // namespace pennon_core::avm1
