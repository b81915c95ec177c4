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

// The dispatcher of a class number, if it has one.
TableNativeFunction dispatcher(int32_t class_number) noexcept;
// A new function object for (class, index), or none for an unknown class.
std::optional<Object> make_native(Activation& activation, int32_t class_number, uint16_t index);

Result<Value> asnative(Activation& activation, Object this_obj, std::span<const Value> args);
// Class 2: 0 is the construction test.
Result<Value> asnew_method(Activation& activation, Object this_obj, std::span<const Value> args, uint16_t index);
// Class 4: 0 ASSetNative, 1 ASSetNativeAccessor.
Result<Value> as_set_native_method(Activation& activation, Object this_obj, std::span<const Value> args,
                                   uint16_t index);

}  // namespace pennon_core::avm1::globals::asnative

namespace pennon_core::avm1::globals::object {

Result<Value> as_set_prop_flags(Activation& activation, Object this_obj, std::span<const Value> args);

}  // namespace pennon_core::avm1::globals::object
