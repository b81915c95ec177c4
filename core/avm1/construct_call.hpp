#pragma once
// `new` of a bytecode class and its constructor's super(...) in the frames a
// CallFunction of the same function takes (call_plain.hpp), instead of the
// general call: the class found through NewObject's cached lookup, the
// super constructor as the own plain `__constructor__` that Extends puts.
#include <cstdint>
#include <optional>

#include "core/avm1/object.hpp"
#include "core/avm1/result.hpp"

namespace pennon_core::avm1 {

class Activation;
struct ScopeLookupCache;
struct DeferredLocals;

namespace detail {
// NewObject of `name` with `count` arguments on top of the stack (the
// first on top): the new object pushed in their place, in such a frame when
// the op's cached lookup finds a bytecode function that one takes (both
// sides SWF 6 or later), else by new_object_general (returning its result
// itself, so that NewObject passes no optional back). The entry is filled
// only for a plain name, so a name it does not hold (a path, a first use)
// fails the lookup's first check and takes the general steps.
[[gnu::noinline]] Result<void> construct_cached(Activation& a, const AvmString& name, ScopeLookupCache& cache,
                                                uint32_t count);

// CallMethod with no name on a super object (the count, the object and the
// name on top of the stack): the super constructor's result, when it is a
// bytecode function found without running code that such a frame takes;
// none, with nothing popped, for the general steps.
[[gnu::noinline]] std::optional<Result<Value>> super_call_plain(Activation& a);

// The same call for a `super` still waiting in its register over `frame`
// (the count on top of the stack): no super object made.
[[gnu::noinline]] std::optional<Result<Value>> waiting_super_call(Activation& a, const DeferredLocals& frame);
}  // namespace detail

}  // namespace pennon_core::avm1
