#pragma once
// Large bodies freed away from the thread that is done with them.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pennon_loading {

// Bodies of this size and more are freed on a short-lived "pennon-release"
// thread: giving tens of megabytes back to the system takes milliseconds the
// player's thread shouldn't spend at a movie's hand-off. Smaller bodies, and
// any when no thread can be started, are freed at once.
inline constexpr std::size_t kReleaseOffThread = std::size_t{4} << 20;

void release_body(std::vector<std::uint8_t>&& body);

}  // namespace pennon_loading
