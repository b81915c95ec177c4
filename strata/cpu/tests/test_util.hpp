/*
 * Supplies test inputs and a bitwise float comparison. All Rng methods draw from one generator, so
 * a seed repeats its inputs only while the calls keep their order and sizes. Colours never exceed
 * their alpha in either pixel format.
 */
#pragma once
// Shared helpers of the fine-kernel tests: random premultiplied inputs with
// the edge values mixed in, and the levels this processor runs.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "strata/common/simd/level.hpp"

namespace strata_cpu_test {

using Level = strata_common::simd::Level;

inline std::vector<Level> levels() {
    auto s = strata_common::simd::supported_levels();
    return {s.begin(), s.end()};
}

// a*b + c, rounded once when the level fuses it.
inline float fma_at(Level l, float a, float b, float c) { return l == Level::Avx2 ? std::fma(a, b, c) : a * b + c; }

constexpr float kK = 0.003921568859368563f;

struct Rng {
    std::mt19937 gen;
    explicit Rng(unsigned seed) : gen(seed) {}
    std::uint32_t u32() { return gen(); }
    float unit() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(gen); }
    // Alpha with 0 and 1 frequent.
    float alpha() {
        // One draw in eight gives exactly 0 and one gives exactly 1; the rest are spread between.
        const std::uint32_t k = gen() % 8;
        return k == 0 ? 0.0f : k == 1 ? 1.0f : unit();
    }
    std::uint8_t byte_edge() {
        const std::uint32_t k = gen() % 8;
        return k == 0 ? 0 : k == 1 ? 255 : static_cast<std::uint8_t>(gen());
    }
    // Premultiplied float pixels.
    std::vector<float> premul_f32(std::size_t px) {
        std::vector<float> v(px * 4);
        for (std::size_t i = 0; i < px; ++i) {
            const float a = alpha();
            // Scaling by alpha keeps each colour within 0..a, as premultiplied pixels require.
            for (int k = 0; k < 3; ++k) v[4 * i + k] = unit() * a;
            v[4 * i + 3] = a;
        }
        return v;
    }
    std::vector<std::uint8_t> premul_u8(std::size_t px) {
        std::vector<std::uint8_t> v(px * 4);
        for (std::size_t i = 0; i < px; ++i) {
            const std::uint8_t a = byte_edge();
            // The remainder by a + 1 lies in 0..a, so a = 255 allows every byte. A zero alpha
            // takes no draws for its colours.
            for (int k = 0; k < 3; ++k) v[4 * i + k] = a == 0 ? 0 : static_cast<std::uint8_t>(gen() % (a + 1u));
            v[4 * i + 3] = a;
        }
        return v;
    }
    std::vector<std::uint8_t> coverage(std::size_t n) {
        std::vector<std::uint8_t> v(n);
        for (auto& b : v) b = byte_edge();
        return v;
    }
};

inline bool same_bits(float a, float b) {
    // NaNs match whatever their payload; otherwise the bits decide, so 0.0 and -0.0 differ.
    if (std::isnan(a) && std::isnan(b)) return true;
    return std::memcmp(&a, &b, 4) == 0;
}

}  // namespace strata_cpu_test
