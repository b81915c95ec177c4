#pragma once
// Math's methods on numbers alone, for the decoded CallMethod of a native
// method: the work without the call's argument list and conversions.
#include <cstdint>
#include <optional>

#include "core/avm1/function.hpp"
#include "core/avm1/value.hpp"

namespace pennon_core::avm1::globals::math {

// What the Math native `f` returns for `count` arguments that are all
// numbers, the first at `first` and each next one below it (as the operand
// stack holds them); none when `f` is no Math method taken here or an
// argument is no number.
std::optional<Value> on_numbers(Activation& a, NativeFunction f, const Value* first, uint32_t count);

}  // namespace pennon_core::avm1::globals::math
