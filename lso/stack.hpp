#pragma once
// How much native stack the calling thread has left, for the readers' nesting
// checks (internal to this package).
#include <cstddef>

#include "platform/stack_left.hpp"

namespace lso_codec::detail {

// Bytes between the current frame and the end of the stack; SIZE_MAX when the
// system does not tell.
inline std::size_t free_stack() { return pennon_platform::stack_left(); }

// Readers stop nesting when less than this is left: frames of sanitizer builds
// take several KiB each.
inline constexpr std::size_t MIN_FREE_STACK = 256 * 1024;

}  // namespace lso_codec::detail
