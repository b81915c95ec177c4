#pragma once
// The Array class's natives (sorting apart). Each is generic: it works on any
// object through the length and element operations.
#include <cstdint>
#include <span>

#include "core/avm1/object.hpp"
#include "core/avm1/result.hpp"
#include "core/avm1/value.hpp"

namespace pennon_core::avm1::globals::array {

// The Array function called, and constructed.
Result<Value> array(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> constructor(Activation& activation, Object this_obj, std::span<const Value> args);

Result<Value> push(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> pop(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> concat(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> shift(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> unshift(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> slice(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> join(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> splice(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> to_string(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> reverse(Activation& activation, Object this_obj, std::span<const Value> args);

// The constants the Array function holds.
inline constexpr double CASEINSENSITIVE = 1, DESCENDING = 2, UNIQUESORT = 4, RETURNINDEXEDARRAY = 8, NUMERIC = 16;

}  // namespace pennon_core::avm1::globals::array
