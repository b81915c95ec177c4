#pragma once
// apply's list written as an array literal right before the call
// (`f.apply(o, [a, b])`): the literal no code but the call can take is
// kept after the call has read it, and the same InitArray's next literal
// is written into it, instead of a new array for the collector each time.
#include <cstddef>
#include <cstdint>

#include "core/avm1/object.hpp"
#include "core/avm1/value.hpp"

namespace pennon_core::avm1 {

class Activation;
class DecodedBlock;
struct GlobalEnv;
struct Op;
struct ScopeLookupCache;

// The literal last made for a CallMethod that only it can take, and the
// kept array (Avm1::apply_list).
struct ApplyListState {
    // The literal, its entry's op and stack place, and how many blocks had
    // started to run when it was made: while none has started since, no
    // code but the ops between could have touched the stack.
    Object list;
    const ScopeLookupCache* entry = nullptr;
    size_t slot = 0;
    uint64_t entered = 0;
    // An array the call read and nothing else can reach, for the next such
    // literal.
    Object spare;
    // The elements' count (the run's and the length's) of the one held:
    // the literal until the call reads it, then the spare until the next
    // literal takes it; and the environment whose Array prototype it has.
    size_t len = 0;
    const GlobalEnv* env = nullptr;

    void trace(pennon_gc::Tracer& t) const {
        list.trace(t);
        spare.trace(t);
    }
};

namespace detail {

// InitArray of the n values below `top` (the first deepest), op `op` of
// `block` (null: not decoded): the kept array rewritten where the op's
// value goes straight to apply's list, else a new one.
Object literal_array(Activation& a, const DecodedBlock* block, const Op* op, const Value* top, size_t n);

// Whether `list`, at `slot` of the stack, is the literal made for the
// CallMethod of `entry` with no block started since (`entered`): an array
// of s.len elements in its run, none an accessor, its length theirs, which
// nothing but the ops between could have read.
[[gnu::always_inline]] inline bool made_for(const ApplyListState& s, const ScopeLookupCache& entry, Object list,
                                            size_t slot, uint64_t entered) {
    return s.entry == &entry && s.list == list && s.slot == slot && s.entered == entered;
}

// apply has read the literal's elements (made_for held since): nothing
// holds it now, so it is kept for the next literal.
[[gnu::always_inline]] inline void release_list(ApplyListState& s) {
    s.entry = nullptr;
    s.spare = s.list;
    s.list = Object();
}

}  // namespace detail

}  // namespace pennon_core::avm1
