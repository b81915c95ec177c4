#pragma once
// Per-op caches of variable lookups by a plain name (no path, not "this")
// along the scope chain. An entry names the object that held the variable
// and its slot; the value is read from the slot at each use. It holds while
// the lookup epoch is the one it was filled in (see property_name.hpp): the
// objects it passed are observed, so that any change of their entries, their
// prototypes or their kinds starts a new epoch, and so does every script run
// (collection runs between runs, so the raw pointers never outlive theirs).
// A clip's script object may hold the answer (its own plain variables come
// before its display properties and children). A lookup may pass one clip
// and find the name further out (a global read from a function or a frame):
// the clip's map and prototypes are observed, a name that may be a display
// property (any starting with "_") is never cached, and its children are
// checked at each use (see passed_clip_hit).
// A clip leaving the display list (a removed clip's scope reads another's)
// and a text field bound to a clip's variable start a new epoch too. Reads
// are cached from SWF 5 on (the entry's version is the reader's).
#include <cstdint>

#include "core/avm1/object.hpp"
#include "core/avm1/result.hpp"

namespace pennon_common::avm_string {
class AvmStringRepr;
}

namespace pennon_core::avm1 {

class Activation;
struct Scope;
struct CallableValue;

struct Property;

struct ScopeLookupCache {
    const pennon_common::avm_string::AvmStringRepr* name = nullptr;
    // The chain the answer holds for; with `through_local`, the chain below
    // a call's own local scope, which is checked at each use (it is new for
    // every call).
    // With `in_local`, the call scope the entry last hit in.
    const Scope* scope = nullptr;
    // With `in_local`, the holder and property of the call the entry last
    // hit (updated at each hit).
    mutable Object holder;
    std::uint64_t epoch = 0;
    std::uint64_t hash = 0;
    std::uint32_t slot = 0;
    std::uint8_t version = 0;
    bool through_local = false;
    // Stores: the holder is a clip with text fields bound to its variables,
    // which follow each store.
    bool bound_fields = false;
    // The holder's entry at `slot`: it stays there, live, while the epoch
    // holds (the holder's map is observed, and moving its entries is a change).
    mutable Property* property = nullptr;
    // Calls: the function object the entry's value held when a call through
    // it last found a plain bytecode function, and that function (set within
    // the entry's epoch, so never past its run; a refill clears them).
    const void* callee = nullptr;
    const void* function = nullptr;
    // CallMethod entries and GetMember entries of an inherited getter (or
    // of none): the last receiver proved to lack an own entry of the name,
    // and its map's count of additions then (`receiver_adds`). In the
    // entry's epoch no record is freed, so an equal pair is that map with
    // no entry added since.
    mutable const void* receiver = nullptr;
    // The name is a variable of the running call's own local scope (a
    // parameter or a local), at `slot` of each call's local object: checked
    // at each use (SWF 7 and later, where the names compare exactly).
    bool in_local = false;
    mutable std::uint16_t receiver_adds = 0;
    // Native CallMethod entries: the name of the holder's entry at `slot`
    // (the library's tables name their members by strings of their own).
    const pennon_common::avm_string::AvmStringRepr* slot_name = nullptr;
    // Native CallMethod entries of a Math method: its work on numbers
    // (`globals::math::NumberWork`), found at the fill; of an array's push
    // or pop, a mark of the native method entry's; null for others.
    const void* native_work = nullptr;
    // The fused variable ops: where this entry (and the op's store entry,
    // if it has one) last held on the direct check, as a statement keeps it
    // (`Expression::resolved`); a fill clears it.
    std::uint64_t resolved_key = 0;
    const void* resolved_scope = nullptr;
    const void* resolved_pool = nullptr;
    // GetMember and SetMember on clips: the display property the name is,
    // as its index + 1 (0: none); stores keep in `holder` the first
    // prototype whose chain holds no such name, checked in `epoch`.
    std::uint8_t display = 0;
    // The name's bits of a map's filter (PropertyMap::name_bits of `hash`)
    // for a display entry, a new member's store and a bytecode method's
    // entry: each receiver's own map is tested (and given them) without the
    // hash's mixing.
    std::uint64_t display_bits = 0;
    // An `in_local` entry last answered by a waiting parameter: its index in
    // the function's list + 1 (0: none), checked against the call's list at
    // each use; a chain entry's kNoWaitingParam once the name is known to
    // be none of its body's waiting parameters.
    std::uint8_t waiting = 0;
    // An entry whose lookup passed a clip: `scope` is kPassedClip (which no
    // running scope is, so that the checks that only compare scopes refuse
    // it); the chain it holds for is `clip_scope` (past a call's local scope
    // with `clip_through_local`), while the clip's children gained no name
    // since (`children`, its container, and the counts then).
    const Scope* clip_scope = nullptr;
    const void* children = nullptr;
    std::uint64_t child_renames = 0;
    std::uint32_t child_additions = 0;
    bool clip_through_local = false;
    // A GetVariable entry of `this` by its exact name (never filled as a
    // variable): `name` and `version` are the read's, the epoch none.
    bool this_read = false;
    // CallMethod entries: the InitArray op (+ 1) whose value only this op
    // takes as apply's list, with its high bit set where that could not be
    // proved (apply_list.cpp); a native method's refill keeps it. InitArray
    // entries: that CallMethod op (+ 1), the high bit alone where none is.
    std::uint32_t apply_list_from = 0;
};

// The `scope` of entries whose lookup passed a clip: an address no scope has.
inline constexpr char kPassedClip = 0;

namespace detail {
// The value an entry whose lookup passed a clip holds for the running
// scope, or null (with `params`, a waiting parameter of the name).
Value* passed_clip_hit(Activation& a, AvmString name, const ScopeLookupCache& cache, bool params);
}  // namespace detail

namespace detail {
// The value the cache holds for the name from the activation's scope (the
// holder is cache.holder), or null; runs no code.
const Value* cached_variable(Activation& a, AvmString name, const ScopeLookupCache& cache);
// get_variable through the op's cache.
Result<CallableValue> get_variable_cached(Activation& a, AvmString name, ScopeLookupCache& cache);
// set_variable through the op's cache: an entry names the own property of
// the object that takes the name, stored in place while that property has
// no setter, is writable and watched by nothing.
Result<void> set_variable_cached(Activation& a, AvmString name, Value value, ScopeLookupCache& cache);
// Fills a CallMethod entry where `o`, a plain object without an own entry
// of the name, finds a plain bytecode function on its prototypes (a
// visible value, no accessor, no super or display level passed).
void fill_method(Activation& a, Object o, AvmString name, ScopeLookupCache& cache);
// GetMember entries of an accessor (SWF 7 and later), which cached_getter
// (lookup_cache_hit.hpp) checks at each use: filled from the walk; the
// property, or null (the entry then notes that no getter is found from
// `o`'s first prototype in this epoch, or the plain value a prototype holds,
// which inherited_value_hit reads).
const Property* fill_getter(Object o, AvmString name, ScopeLookupCache& cache, uint8_t version);
}  // namespace detail

}  // namespace pennon_core::avm1
