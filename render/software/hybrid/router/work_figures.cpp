/*
 * Boils a frame's estimate down to one work figure and supplies the statistics by which the router
 * compares such figures and frame times. The float statistics sort a copy through sort_total, so
 * callers keep their lists in order. An empty list gives no value instead of zero, which callers
 * have to check before using the result.
 */
#include "render/software/hybrid/router/work_figures.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace pennon_render_software::hybrid {

double work(const Estimate& e) {
    // The counts are unsigned, so more bitmaps than boxes must be caught before subtracting.
    // Damage 100, boxes 150, bitmaps 30, caches 20 and filters 10 give 100 + 120 + 30 + 20 + 20 =
    // 290.
    const std::uint64_t drawn = e.boxes > e.bitmaps ? e.boxes - e.bitmaps : 0;
    const std::uint64_t first = e.damage + drawn;
    return static_cast<double>(first) + static_cast<double>(e.bitmaps) + static_cast<double>(e.caches) +
           2.0 * static_cast<double>(e.filters);
}

std::optional<double> overdraw(const Estimate& e) {
    if (e.damage == 0) return std::nullopt;
    return static_cast<double>(e.boxes) / static_cast<double>(e.damage);
}

// 100 and 200 are alike, 100 and 201 are not. The floor of 1 lets tiny figures match zero: 0 and 2
// are alike. NaN is like nothing.
bool alike(double a, double b) { return a <= 2.0 * std::max(b, 1.0) && b <= 2.0 * std::max(a, 1.0); }

// A plain less-than is no valid ordering for std::sort once a NaN is present; this key orders
// every bit pattern.
void sort_total(std::vector<float>& values) {
    // totalOrder on the bit patterns: flip the sign bit of positives, all bits of negatives.
    auto key = [](float v) {
        const auto bits = std::bit_cast<std::uint32_t>(v);
        return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
    };
    std::sort(values.begin(), values.end(), [&](float a, float b) { return key(a) < key(b); });
}

std::optional<float> median(std::span<const float> values) {
    if (values.empty()) return std::nullopt;
    std::vector<float> sorted(values.begin(), values.end());
    sort_total(sorted);
    return sorted[sorted.size() / 2];
}

// 10, 12 and 40 give 12; with only two values both are averaged.
std::optional<float> middle_mean(std::span<const float> values) {
    if (values.empty()) return std::nullopt;
    std::vector<float> sorted(values.begin(), values.end());
    sort_total(sorted);
    std::size_t from = 0;
    std::size_t to = sorted.size();
    if (sorted.size() >= 3) {
        from = 1;
        to = sorted.size() - 1;
    }
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += sorted[i];
    return static_cast<float>(sum / static_cast<double>(to - from));
}

std::optional<float> trimmed_mean(std::span<const float> values) {
    if (values.empty()) return std::nullopt;
    std::vector<float> sorted(values.begin(), values.end());
    sort_total(sorted);
    const std::size_t n = sorted.size();
    // Eight values lose two at each end. Three would lose none by the division, so one is forced;
    // n - 2 * t stays at least 1.
    std::size_t t = n / 4;
    if (n > 2) t = std::max<std::size_t>(t, 1);
    double sum = 0;
    for (std::size_t i = t; i < n - t; ++i) sum += sorted[i];
    return static_cast<float>(sum / static_cast<double>(n - 2 * t));
}

std::optional<double> mean(std::span<const double> values) {
    if (values.empty()) return std::nullopt;
    double sum = 0;
    for (double v : values) sum += v;
    return sum / static_cast<double>(values.size());
}

}  // namespace pennon_render_software::hybrid
