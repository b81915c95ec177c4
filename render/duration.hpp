#pragma once
// The renderer interface's unit of time.
#include <chrono>

namespace pennon_render {

using Duration = std::chrono::nanoseconds;

}  // namespace pennon_render
