#pragma once
// SetMember of a name a plain object does not hold yet (what a constructor's
// `this.x = x` is): the general assignment walks the whole prototype chain
// for a setter first. The op's entry keeps, in the lookup epoch of its
// fill, that no level from the object's first prototype holds the name as
// an accessor (every map the fill passed is observed, so a setter added
// there, a prototype replaced or put between starts a new epoch); the
// store then only appends the entry.
#include "core/avm1/object.hpp"

namespace pennon_core::avm1 {

class Activation;
struct ScopeLookupCache;

namespace detail {
// The store of `value` as a new own entry `name` of `o` where the entry
// proves it is all the general assignment would do (SWF 7 and later, a
// plain object without watchers nor an own entry of the name); else the
// entry filled for the next use and false, nothing stored. (`value` is read
// in its place on the operand stack: a copy spilled whole stalls the store.)
[[gnu::noinline]] bool store_new_member(Activation& a, Object o, AvmString name, const Value& value,
                                        ScopeLookupCache& cache);
}  // namespace detail

}  // namespace pennon_core::avm1
