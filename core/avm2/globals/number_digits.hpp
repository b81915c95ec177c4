#pragma once
// Exact decimal digits of a double for toFixed, toExponential and
// toPrecision, and the writers of fixed and exponential notation.
#include <cstdint>
#include <string>
#include <vector>

namespace pennon_core::avm2::globals {

// 10^0 to 10^19: every power of ten that fits 64 bits.
inline constexpr uint64_t kPow10[20] = {1ull,
                                        10ull,
                                        100ull,
                                        1000ull,
                                        10000ull,
                                        100000ull,
                                        1000000ull,
                                        10000000ull,
                                        100000000ull,
                                        1000000000ull,
                                        10000000000ull,
                                        100000000000ull,
                                        1000000000000ull,
                                        10000000000000ull,
                                        100000000000000ull,
                                        1000000000000000ull,
                                        10000000000000000ull,
                                        100000000000000000ull,
                                        1000000000000000000ull,
                                        10000000000000000000ull};

struct Digits {
    // Most significant first, each 0..9; the value is 0.d1d2... * 10^exponent.
    std::vector<uint8_t> digits;
    int32_t exponent = 0;

    // The shortest digits that identify |value| (finite, non-zero) within its
    // margins, narrowed by `extra` more decimal places. Exact integer
    // arithmetic: 128 bits while they suffice, arbitrary precision after.
    static Digits generate(double value, int extra);

    // One unit more in the last place, carrying (9 9 becomes 1, exponent + 1).
    void increment();
    // Keeps `count` digits, adding one to the last when the next is 5 or more.
    void round_at(int count);

    void write_fixed(std::string& out, int fraction) const;
    void write_exponential(std::string& out, int count) const;
};

// Nothing for 0, else "e", "+" when positive, and the exponent.
void write_exponent(std::string& out, int32_t exponent);

}  // namespace pennon_core::avm2::globals
