/*
 * Adds each decode to its kind's process-wide counters, three separate relaxed atomic additions.
 */
#include "core/display/decode_stats.hpp"

namespace pennon_display::bitmap_stats {

void note_decode(DecodeKind kind, std::uint32_t width, std::uint32_t height, std::uint64_t nanos) {
    auto& c = DECODES[static_cast<std::size_t>(kind)];
    c.decodes.fetch_add(1, std::memory_order_relaxed);
    // Widened first: 32768 x 32768 x 4 would wrap to 0 in 32 bits.
    c.bytes.fetch_add(std::uint64_t{width} * height * 4, std::memory_order_relaxed);
    c.nanos.fetch_add(nanos, std::memory_order_relaxed);
}

}  // namespace pennon_display::bitmap_stats
