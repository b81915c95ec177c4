/*
 * Adds one invalidation to the total and to each reason whose bit is set.
 */
#include "render/backend.hpp"

namespace pennon_render {

void RedrawStats::count_invalidated(std::uint16_t reason_bits) {
    ++invalidated;
    for (int i = 0; i < kReasons; ++i)
        if (reason_bits & (1u << i)) ++reasons[i];
}

}  // namespace pennon_render
