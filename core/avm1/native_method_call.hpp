#pragma once
// CallMethod of a native method (Math.floor, an array's push, a function's
// call) through the op's entry, without the member search of each call.
#include <optional>

#include "core/avm1/result.hpp"
#include "core/avm1/value.hpp"

namespace pennon_core::avm1 {

class Activation;
struct ScopeLookupCache;

namespace detail {

// The call of a native method that a plain object, array or function
// (SWF 7 and later) finds on itself or on its first prototype, as a visible
// value without accessors: the call's outcome (its operands taken off the
// stack), or none with the stack untouched. The entry keeps the holder and
// the method's slot there, read at each use in the entry's epoch; an entry
// of a bytecode method is left to that entry's own path.
std::optional<Result<Value>> native_method_call(Activation& a, ScopeLookupCache& cache);

// The same call of a Math method on number arguments, where an earlier call
// filled the entry: true with the method's number in `out`, its operands
// taken off the stack; false with nothing changed. Runs no script.
bool math_method_call(Activation& a, ScopeLookupCache& cache, double& out);

}  // namespace detail

}  // namespace pennon_core::avm1
