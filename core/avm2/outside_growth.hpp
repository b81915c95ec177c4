#pragma once
// Bytes the machine's property tables and element arrays grew by on this
// thread outside the arena (their buffers are not arena objects, so the arena's
// figures miss them): a run's memory check weighs them with the arena's growth.
// It only grows; a run reads how much it moved.
#include <cstdint>
#include <optional>

#include "core/common/avm_string.hpp"

namespace pennon_core::avm2 {

inline thread_local std::uint64_t grown_outside_arena = 0;

// A buffer of `before` bytes became `after` bytes.
inline void note_outside_growth(std::uint64_t before, std::uint64_t after) noexcept {
    if (after > before) grown_outside_arena += after - before;
}

// A large outside block was refused on this thread where no error could be
// returned: the running script ends at its next check with the out-of-memory
// error.
inline thread_local bool outside_growth_refused = false;

// May a table or element array make a new block of `bytes` at once (a
// growth twice as long)? Small ones always.
bool admit_outside_block(std::uint64_t bytes);

// `left + right` as a string made with its buffer admitted first: none when
// the buffer is refused, the allocator fails or the result would pass the
// longest string (each is #1000 for the script). A doubled text of 512 MiB
// otherwise made its 1 GiB buffer past any ceiling before a check saw it.
std::optional<pennon_common::avm_string::AvmString> admitted_concat(pennon_gc::Mutation& mc,
                                                                    pennon_common::avm_string::AvmString left,
                                                                    pennon_common::avm_string::AvmString right);

}  // namespace pennon_core::avm2
