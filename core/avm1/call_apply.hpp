#pragma once
// CallMethod of Function.prototype.call or apply on a bytecode function:
// the function's own frame made from the operand stack, as a CallFunction
// of it would make it, without the general call's argument list, local
// scope object and host entry.
#include <cstdint>
#include <optional>

#include "core/avm1/object.hpp"
#include "core/avm1/result.hpp"
#include "core/avm1/value.hpp"

namespace pennon_core::avm1 {

class Activation;
struct ScopeLookupCache;

namespace detail {

// With the native `call` (is_call) or `apply` (`method`: the caller tells
// them from the other natives) found on `receiver` and the call's `count`
// arguments on top of the stack (the first on top): the call's outcome, its
// operands gone; the receiver's own frame where it is a bytecode function a
// plain frame takes, else the native's general call.
// `entry` is the CallMethod's (an array literal made only for it is kept
// once read).
Result<Value> bytecode_call_or_apply(Activation& a, bool is_call, Object method, Object receiver, uint32_t count,
                                     const ScopeLookupCache& entry);

}  // namespace detail

}  // namespace pennon_core::avm1
