#pragma once
// Bytes the machine's property tables and element arrays grew by on this
// thread outside the arena (their buffers are not arena objects, so the arena's
// figures miss them): a run's memory check weighs them with the arena's growth.
// It only grows; a run reads how much it moved.
#include <cstdint>

namespace pennon_core::avm2 {

inline thread_local std::uint64_t grown_outside_arena = 0;

// A buffer of `before` bytes became `after` bytes.
inline void note_outside_growth(std::uint64_t before, std::uint64_t after) noexcept {
    if (after > before) grown_outside_arena += after - before;
}

}  // namespace pennon_core::avm2
