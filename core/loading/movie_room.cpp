/*
 * Decides whether a movie fits by a line under the ceiling, which drops after a refusal.
 */
#include "core/loading/movie_room.hpp"

namespace pennon_loading {

std::uint64_t MovieRoom::line(std::uint64_t ceiling) const noexcept {
    // A ceiling of 1600 gives 1500, or 1400 after a refusal.
    return ceiling - (refusing_ ? ceiling / 8 : ceiling / 16);
}

bool MovieRoom::fits(std::uint64_t in_use, std::uint64_t bytes, std::uint64_t ceiling) const noexcept {
    if (ceiling == 0) return true;
    const std::uint64_t under = line(ceiling);
    // Subtracting, not adding, keeps huge sizes from wrapping.
    return in_use <= under && bytes <= under - in_use;
}

}  // namespace pennon_loading
