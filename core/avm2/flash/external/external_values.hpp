#pragma once
// ExternalInterface values to and from AVM2 values. An object met again on
// its own path, or nesting past the stack guard's soft line, becomes Null;
// array walks count toward the script time limit.
#include "core/avm2/error.hpp"
#include "core/avm2/value.hpp"
#include "core/scripting/external_interface.hpp"

namespace pennon_core::avm2 {
class Avm2;
}

namespace pennon_core::external {

avm2::Result<Value> from_avm2(avm2::Avm2& m, avm2::Value value);
avm2::Value into_avm2(const Value& value, avm2::Avm2& m);

}  // namespace pennon_core::external
