#pragma once
// How much native stack the calling thread has left, for the script-value
// nesting check (internal to this package).
#include <cstddef>

#include "platform/stack_left.hpp"

namespace flv_reader::detail {

// Bytes between the current frame and the end of the stack; SIZE_MAX when unknown.
inline std::size_t free_stack() { return pennon_platform::stack_left(); }

inline constexpr std::size_t MIN_FREE_STACK = 256 * 1024;

}  // namespace flv_reader::detail
