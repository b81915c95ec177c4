#pragma once
// CallMethod of a native method (Math.floor, an array's push, a function's
// call) through the op's entry, without the member search of each call.
#include <optional>

#include "core/avm1/lookup_cache.hpp"
#include "core/avm1/result.hpp"
#include "core/avm1/value.hpp"

namespace pennon_core::avm1 {

class Activation;

namespace detail {

// What an entry of the native `call` (or `apply`) found on the receiver's
// first prototype keeps in `function` while the receiver it last proved to
// lack the name is a bytecode function a plain frame takes.
inline constexpr char kCallEntry = 5;
inline constexpr char kApplyEntry = 6;
[[gnu::always_inline]] inline bool call_apply_entry(const ScopeLookupCache& cache) {
    return cache.function == &kCallEntry || cache.function == &kApplyEntry;
}

// CallMethod through such an entry: where the receiver is that function
// and the prototype still holds the native, the function's frame made at
// once (call_apply.cpp); else the native method entry's call (the entry
// given back to the other paths where that finds no native). None with the
// stack untouched.
std::optional<Result<Value>> call_apply_cached(Activation& a, ScopeLookupCache& cache);

// The native called with its `count` arguments popped into a list, as
// Object::call_method calls it on `o` (the search's depth: at least 1).
Result<Value> native_general_call(Activation& a, Object method, Object o, uint32_t count);

// The call of a native method that a plain object, array or function
// (SWF 7 and later) finds on itself or on its first prototype, as a visible
// value without accessors: the call's outcome (its operands taken off the
// stack), or none with the stack untouched. The entry keeps the holder and
// the method's slot there, read at each use in the entry's epoch; an entry
// of a bytecode method is left to that entry's own path.
std::optional<Result<Value>> native_method_call(Activation& a, ScopeLookupCache& cache);

// The same call where its outcome is a number and nothing runs, once an
// earlier call filled the entry: a Math method on number arguments, or an
// array's push of one value that continues its run in the room its block
// holds (push_one_in_room), or its pop of a number (pop_number). True with the number in `out`, its operands
// taken off the stack; false with nothing changed. Runs no script, and
// leaves the action count alone.
bool number_method_call(Activation& a, ScopeLookupCache& cache, double& out);

}  // namespace detail

}  // namespace pennon_core::avm1
