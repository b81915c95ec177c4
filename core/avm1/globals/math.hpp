#pragma once
// Math's methods on numbers alone, for the decoded CallMethod of a native
// method: the work without the call's argument list and conversions.
#include <cstdint>

#include "core/avm1/function.hpp"
#include "core/avm1/value.hpp"

namespace pennon_core::avm1::globals::math {

// What one Math method does with number arguments.
struct NumberWork {
    enum class Kind : std::uint8_t { Unary, Min, Max, Random } kind;
    double (*unary)(double);
};

// The work of the Math native `f`, found once for an op's entry to keep;
// null when `f` is no Math method taken here.
const NumberWork* number_work(NativeFunction f);

// The number the method of `work` returns (`ok`) for `count` arguments
// that are all numbers, the first at `first` and each next one below it (as
// the operand stack holds them); not `ok` when an argument is no number, or
// for fewer arguments than the method reads (the native's own rules).
// (A pair, so that it comes back in registers.)
struct NumberResult {
    double n;
    bool ok;
};
NumberResult on_numbers(Activation& a, const NumberWork& work, const Value* first, uint32_t count);

}  // namespace pennon_core::avm1::globals::math
