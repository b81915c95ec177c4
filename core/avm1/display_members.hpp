#pragma once
// GetMember and SetMember of a display property ("_x", "_alpha", ...) on a
// clip's script object or a reference to it, for the action loop: the
// property's index kept in the op's entry, so that neither the general
// lookup nor the table's name search runs.
#include <cstdint>
#include <optional>

#include "core/avm1/lookup_cache.hpp"
#include "core/avm1/result.hpp"
#include "core/avm1/value.hpp"

namespace pennon_core::avm1 {

class Activation;

namespace detail {

// Notes in the entry the display property `name` names, when the receiver
// is a clip (or a reference) and the name is interned; clears the entry's
// display index otherwise.
void fill_display_member(Activation& a, const Value& receiver, AvmString name, ScopeLookupCache& cache);

// GetMember with a clip (or a reference) and a name as the top two values:
// true when the entry's display property answered (the value in their
// place); otherwise nothing is changed and the entry is filled for the next
// time.
bool display_member_get_top(Activation& a, ScopeLookupCache& cache);

// GetMember of `name` on `receiver` (a reference to a clip) without either
// on the stack: true with the entry's display property in `out`, as
// display_member_get_top would push it; false with nothing changed.
bool display_member_read(Activation& a, const Value& receiver, AvmString name, const ScopeLookupCache& cache,
                         Value& out);

// The same read where its value is a number: the number (`ok`), or nothing
// changed. (A statement on numbers takes it without a value between: the
// pair comes back in registers, where a value or an optional would come
// through memory, a store and a load on the statement's chain.)
struct NumberRead {
    double n;
    bool ok;
};
NumberRead display_member_number(Activation& a, const Value& receiver, AvmString name, const ScopeLookupCache& cache);

// SetMember of a number into "_x" or "_y" of a reference to a clip that
// answers as display_member_set_top would without running script: true when
// stored (the operands gone); false with nothing changed.
bool display_member_set_plain(Activation& a, ScopeLookupCache& cache);

// The same store of a number not on the stack (a statement's result) into
// `name` of `receiver`: true when stored, false with nothing changed.
bool display_member_store_number(Activation& a, const Value& receiver, AvmString name, const ScopeLookupCache& cache,
                                 double px);

// SetMember with a clip (or a reference), a name (a string) and a value as
// the top three: true when stored (the operands gone), the store's error
// (the operands gone), or false for the action to take (nothing changed,
// the entry filled for the next time).
Result<bool> display_member_set_top(Activation& a, ScopeLookupCache& cache);

}  // namespace detail
}  // namespace pennon_core::avm1
