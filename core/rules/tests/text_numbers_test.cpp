// The horizontal scroll of both machines on edge values, and where they part.
#include <cstdint>
#include <limits>

#include "core/rules/text_numbers.hpp"
#include "gtest/gtest.h"

namespace pennon_rules::text_numbers_test {
namespace {

constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

// Rows from 0 up expect the same of both functions; a limit of 0 holds the result at 0.
TEST(TextNumbers, HorizontalScrollPartsOnNegativeValues) {
    struct Case {
        std::int32_t value, limit;
        double avm2, avm1;
    };
    // −11 has the magnitude 11, which the limit cuts to 10 for AVM2, while AVM1 raises it to 0.
    // The magnitude of kMin32 is 2147483648, one more than an int32 holds, so that row needs the
    // wider negation.
    const Case cases[] = {{0, 10, 0, 0},
                          {5, 10, 5, 5},
                          {11, 10, 10, 10},
                          {-5, 10, 5, 0},
                          {-11, 10, 10, 0},
                          {kMin32, kMax32, kMax32, 0},
                          {kMax32, kMax32, kMax32, kMax32},
                          {7, 0, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(hscroll_from_script(c.value, c.limit), c.avm2) << c.value << " " << c.limit;
        EXPECT_DOUBLE_EQ(avm1_hscroll_from_script(c.value, c.limit), c.avm1) << c.value << " " << c.limit;
    }
}

}  // namespace
}  // namespace pennon_rules::text_numbers_test
