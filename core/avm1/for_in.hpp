#pragma once
// The steps of a for-in loop on the decoded path: member reads by keys that
// change from one use of an op to the next (`o[k]`, where the op's entry
// keeps the slot of the last key, or a key made from text and numbers),
// the keys pushed and the test of each key against null.
#include "core/avm1/value.hpp"
#include "wstr/ops.hpp"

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

// Equals2 of the two values on top where one is null or undefined and the
// other is no object (whose valueOf the general comparison would call), or
// where both are texts (`typeof v == "undefined"`): the result in their
// place, true; false with the stack untouched.
template <class Stack>
[[gnu::always_inline]] inline bool plain_equals(Stack& st) {
    const size_t n = st.size();
    if (n < 2) return false;
    const Value::Kind l = st[n - 2].kind(), r = st[n - 1].kind();
    if (l == Value::Kind::String && r == Value::Kind::String) {
        st[n - 2] = Value::boolean(pennon_wstr::ops::str_eq(st[n - 2].get_string(), st[n - 1].get_string()));
        st.pop_back();
        return true;
    }
    if ((l > Value::Kind::Null && r > Value::Kind::Null) || l > Value::Kind::String || r > Value::Kind::String)
        return false;
    st[n - 2] = Value::boolean(l <= Value::Kind::Null && r <= Value::Kind::Null);
    st.pop_back();
    return true;
}

}  // namespace detail

}  // namespace pennon_core::avm1
