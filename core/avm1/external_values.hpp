#pragma once
// ExternalInterface values to and from AVM1 values. An object met again on
// its own path, or nesting past the stack guard's soft line, becomes Null;
// array walks count toward the script time limit.
#include "core/avm1/result.hpp"
#include "core/avm1/value.hpp"
#include "core/scripting/external_interface.hpp"

namespace pennon_core::avm1 {
class Activation;
}

namespace pennon_core::external {

avm1::Result<Value> from_avm1(avm1::Activation& activation, avm1::Value value);
// SWF 8 and below read an empty or all-blank string as "null".
avm1::Value into_avm1(const Value& value, avm1::Activation& activation);

}  // namespace pennon_core::external
