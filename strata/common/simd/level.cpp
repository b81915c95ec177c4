/*
 * Probes the processor once and answers every query about levels from that one cached result.
 * Levels are stored lowest first, so the last one filled in is also the best.
 */
#include "strata/common/simd/level.hpp"

#include <array>

namespace strata_common::simd {
namespace {

struct Detected {
    Level best = Level::Fallback;
    std::array<Level, 3> levels{};
    std::size_t count = 0;
};

Detected run_detection() {
    __builtin_cpu_init();
    // __builtin_cpu_supports also checks that the OS saves the AVX registers.
    const bool sse42 = __builtin_cpu_supports("sse4.2") && __builtin_cpu_supports("popcnt");
    // Building on sse42 keeps the levels nested, which supported() relies on when it compares
    // numbers. One absent feature, say movbe, leaves Sse42 as the best level.
    const bool avx2 = sse42 && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
                      __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
                      __builtin_cpu_supports("f16c") && __builtin_cpu_supports("lzcnt") &&
                      __builtin_cpu_supports("movbe");
    Detected d;
    d.levels[d.count++] = Level::Fallback;
    if (sse42) d.levels[d.count++] = Level::Sse42;
    if (avx2) d.levels[d.count++] = Level::Avx2;
    d.best = d.levels[d.count - 1];
    return d;
}

const Detected& detected() {
    // A local static is initialised once even when several threads arrive together, and it
    // outlives the call, so the span from supported_levels() stays valid.
    static const Detected d = run_detection();
    return d;
}

}  // namespace

Level detect() { return detected().best; }

bool supported(Level level) { return static_cast<std::uint8_t>(level) <= static_cast<std::uint8_t>(detected().best); }

std::span<const Level> supported_levels() {
    const Detected& d = detected();
    return {d.levels.data(), d.count};
}

std::string_view name(Level level) {
    switch (level) {
        case Level::Fallback: return "fallback";
        case Level::Sse42: return "sse4.2";
        case Level::Avx2: return "avx2";
    }
    return "unknown";
}

}  // namespace strata_common::simd
