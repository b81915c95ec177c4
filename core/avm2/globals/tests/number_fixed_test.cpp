// toFixed read off the exact value beside the shortest-digits path it
// stands in for: wherever the product decides, the texts are the same, and
// it declines where only the digits decide.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/avm2/globals/number.hpp"
#include "core/avm2/globals/number_fixed.hpp"

namespace number_fixed_test {

namespace {

using namespace pennon_core::avm2::globals;

struct Tally {
    int compared = 0, decided = 0, failures = 0;
};

// The product's text, where it decides, and convert_number's, always, are
// the digits path's.
void check(double x, Tally& t) {
    for (int p = 0; p <= 20; ++p) {
        const std::string want = fixed_by_digits(x, p, 15);
        ++t.compared;
        char text[kFixedProductMax];
        if (const auto length = fixed_by_product(x, p, text)) {
            ++t.decided;
            const std::string got(text, *length);
            if (got != want && ++t.failures <= 20)
                ADD_FAILURE() << std::hexfloat << x << " to " << p << ": product " << got << ", digits " << want;
        }
        for (uint8_t version : {14, 15}) {
            const std::string whole = *convert_number(x, p, ConvertMode::Fixed, version);
            if (whole != fixed_by_digits(x, p, version) && ++t.failures <= 20)
                ADD_FAILURE() << std::hexfloat << x << " to " << p << " (version " << int{version} << "): " << whole;
        }
    }
}

TEST(NumberFixed, RandomDoublesOfEveryMagnitude) {
    std::mt19937_64 rng(0x5eed);
    Tally t;
    // Any bit pattern, then magnitudes a movie meets.
    for (int i = 0; i < 2000; ++i) {
        const double x = std::bit_cast<double>(rng());
        if (std::isfinite(x)) check(x, t);
    }
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 2000; ++i) check((rng() & 1 ? -1 : 1) * unit(rng) * std::pow(10.0, i % 24 - 8), t);
    // Where the product applies it decides nearly every text: not a path
    // that never runs.
    Tally common;
    for (int i = 0; i < 1000; ++i) check(static_cast<double>(1024 + (rng() & 0x3fffffff)) / 1024.0, common);
    EXPECT_EQ(t.failures + common.failures, 0) << "of " << t.compared + common.compared;
    EXPECT_GT(common.decided, common.compared * 9 / 10);
}

TEST(NumberFixed, HalvesAndNearHalvesAtEveryPlace) {
    Tally t;
    for (int places = 0; places <= 20; ++places) {
        for (double whole : {0.0, 1.0, 7.0, 12345.0, 9999999.0, 4503599627370495.0}) {
            // d.ddd5 at this place, as written, as the double below and above.
            const double half = whole + 5 * std::pow(10.0, -(places + 1));
            for (double x : {half, std::nextafter(half, 0.0), std::nextafter(half, INFINITY)}) {
                check(x, t);
                check(-x, t);
            }
            // A run of nines that carries into a new place.
            const double nines = whole + 1 - std::pow(10.0, -(places + 2));
            check(nines, t);
        }
    }
    // Exact binary halves and quarters: ties the product must leave alone
    // or read exactly.
    for (int k = -30; k <= 60; ++k) {
        check(std::ldexp(1.0, k), t);
        check(std::ldexp(3.0, k), t);
        check(1 + std::ldexp(1.0, k), t);
    }
    EXPECT_EQ(t.failures, 0) << "of " << t.compared;
}

TEST(NumberFixed, EdgesOfTheRange) {
    Tally t;
    const std::vector<double> edges = {0.0,      -0.0,     DBL_MIN,  DBL_TRUE_MIN, DBL_MAX,
                                       -DBL_MAX, 0x1p1022, 0x1p1023, 0x1p52,       std::nextafter(0x1p52, 0.0),
                                       0x1p53,   1e21,     1e-7,     1e-20,        std::nextafter(1e-20, 0.0),
                                       0.5e-20,  1e-21,    0.1,      0.3,          1.005,
                                       2.345};
    for (double x : edges) check(x, t);
    EXPECT_EQ(t.failures, 0) << "of " << t.compared;
    for (double x : {NAN, INFINITY, -INFINITY}) {
        EXPECT_EQ(*convert_number(x, 3, ConvertMode::Fixed, 15),
                  std::isnan(x) ? "NaN" : (x > 0 ? "Infinity" : "-Infinity"));
    }
    char text[kFixedProductMax];
    // Zero, NaN, Infinity, from 2^52 up, below the last place, and
    // subnormals: the digits decide.
    for (double x : {0.0, -0.0, double{NAN}, double{INFINITY}, 0x1p52, 0x1p60, DBL_MAX, 0.0004, DBL_TRUE_MIN, DBL_MIN})
        EXPECT_FALSE(fixed_by_product(x, 3, text)) << x;
    EXPECT_FALSE(fixed_by_product(1.5, 21, text));
    EXPECT_FALSE(fixed_by_product(1.5, -1, text));
}

}  // namespace

}  // namespace number_fixed_test
