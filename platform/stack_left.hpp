#pragma once
// How much native stack the calling thread has left, for recursion over
// outside data (nested script values, display trees).
#include <cstddef>

namespace pennon_platform {

// Bytes between the current frame and the low end of this thread's stack;
// SIZE_MAX when the bounds are unknown or the frame lies outside them.
std::size_t stack_left();

}  // namespace pennon_platform
