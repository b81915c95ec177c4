#pragma once
// Stores by keys made at run time (`o["e" + i] = v`): the name is no string
// an op's entry can keep, so each store would take the general assignment,
// which hashes the name once for every level it asks.
#include "core/avm1/value.hpp"

namespace pennon_core::avm1 {

class Activation;

namespace detail {

// SetMember of a made (not interned) name that a plain object without
// watchers does not hold, where no level of its chain holds the name at all
// and the chain ends within the walk's limit: the new entry appended, as the
// general assignment would append it after finding no setter. False, nothing
// changed, for anything else.
bool store_made_key(Activation& a, Object o, AvmString name, Value value);

}  // namespace detail

}  // namespace pennon_core::avm1
