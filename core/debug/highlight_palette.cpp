/*
 * Cycles through the palette by an atomic count: the first call takes entry 0, the eleventh again.
 */
#include "core/debug/highlight_palette.hpp"

#include <atomic>

namespace pennon_core {

namespace {
std::atomic<std::uint64_t> windows_made_for_palette{0};
}

RgbColor next_window_color() noexcept {
    return kHighlightPalette[windows_made_for_palette.fetch_add(1, std::memory_order_relaxed) %
                             kHighlightPalette.size()];
}

}  // namespace pennon_core
