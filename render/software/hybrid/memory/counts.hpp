#pragma once
// Process-wide counts several backends share: raised by one, lowered by one
// with a compare-and-swap that never goes below 0.
#include <atomic>
#include <concepts>

namespace pennon_render_software::hybrid {

template <std::integral T>
void count_up(std::atomic<T>& count) noexcept {
    count.fetch_add(1);
}

// Answers the value before, unchanged when it was 0 or less.
template <std::integral T>
T count_down(std::atomic<T>& count) noexcept {
    T n = count.load();
    while (n > 0 && !count.compare_exchange_weak(n, static_cast<T>(n - 1))) {}
    return n;
}

}  // namespace pennon_render_software::hybrid
