#pragma once
// Natives addressed by (class, index): ASnative, ASSetNative,
// ASSetNativeAccessor, the construction test, and ASSetPropFlags.
#include <cstdint>
#include <optional>
#include <span>

#include "core/avm1/function.hpp"
#include "core/avm1/object.hpp"
#include "core/avm1/result.hpp"
#include "core/avm1/value.hpp"

namespace pennon_core::avm1::globals::asnative {

// A new function object for (class, index), or none for an unknown class.
std::optional<Object> make_native(Activation& activation, int32_t class_number, uint16_t index);

Result<Value> asnative(Activation& activation, Object this_obj, std::span<const Value> args);
// ASnative(2, 0): whether the calling function runs as a constructor.
Result<Value> is_constructing(Activation& activation, Object this_obj, std::span<const Value> args);
// ASnative(4, 0) and (4, 1).
Result<Value> as_set_native(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> as_set_native_accessor(Activation& activation, Object this_obj, std::span<const Value> args);

}  // namespace pennon_core::avm1::globals::asnative

namespace pennon_core::avm1::globals::object {

Result<Value> as_set_prop_flags(Activation& activation, Object this_obj, std::span<const Value> args);

}  // namespace pennon_core::avm1::globals::object
