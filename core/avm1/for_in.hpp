#pragma once
// The steps of a for-in loop on the decoded path: member reads by keys that
// change from one use of an op to the next (`o[k]`, where the op's entry
// keeps the slot of the last key, or a key made from text and numbers) and
// the keys pushed.
#include <optional>

#include "core/avm1/value.hpp"

namespace pennon_core::avm1 {

class Activation;
struct Property;
struct ScopeLookupCache;

namespace detail {

// The own plain property (no accessors, visible to the version) of a plain
// object or array that an interned `name` names, from SWF 7: the entry is
// moved to its slot, tried first beside the entry's slot (a for-in loop
// gives the keys of a map in slot order), else found by name. Null, with the
// entry as it was, for anything else.
const Property* moved_member_slot(Object o, AvmString name, ScopeLookupCache& cache, uint8_t version);
// The fused read of `key` on `base` through that moved entry: its value (not
// a string, which bound text fields note) in `out`, or false with nothing
// changed but the entry.
bool moved_member_read(const Value& base, const Value& key, ScopeLookupCache& cache, uint8_t version, Value& out);
// GetMember of a made (not interned) name on an object whose chain holds
// plain levels only (no super level, stage or display object): the value
// found as a plain value (not a string), or undefined where no level has it
// and no map ever held "__resolve", in `out`; false, nothing read, where the
// general read would call a getter, note a text or fail.
bool made_key_member(Activation& a, Object o, AvmString name, Value& out);

// Enumerate's keys of an object none of whose prototypes holds an
// enumerable entry (the common case: Object.prototype's are all hidden),
// pushed straight from its map, oldest first, so the newest comes out
// first as get_keys orders them; false, nothing pushed, for any other
// object (a clip's children, a super level, enumerable prototype entries).
bool push_own_keys(Activation& a, Object o);

}  // namespace detail

}  // namespace pennon_core::avm1
