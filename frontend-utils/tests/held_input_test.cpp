/*
 * Pins the exact text of duration_text and describe, so a change in rounding, units or wording
 * fails here.
 */
#include "frontend-utils/held_input.hpp"

#include <gtest/gtest.h>

namespace held_input_test {

using namespace std::chrono_literals;
using namespace pennon_frontend::held_input;

// Under 10 s one rounded decimal shows, so 9960 ms gives "10.0 s". From 10 s on the rest is cut,
// so 59.9 s gives "59 s".
TEST(HeldInput, DurationText) {
    const struct {
        std::chrono::nanoseconds d;
        const char* text;
    } cases[] = {
        {3400ms, "3.4 s"},   {9960ms, "10.0 s"},     {10s, "10 s"},        {59900ms, "59 s"},
        {125s, "2 min 5 s"}, {3599s, "59 min 59 s"}, {3600s, "1 h 0 min"}, {3h + 3min + 59s, "3 h 3 min"},
        {0ns, "0.0 s"},
    };
    for (const auto& c : cases) EXPECT_EQ(duration_text(c.d), c.text) << c.d.count();
}

TEST(HeldInput, Describe) {
    // nullopt means the controllers were not read, an empty vector that none was found.
    EXPECT_EQ(describe({}, std::nullopt), "Input: no key held; controllers not read");
    EXPECT_EQ(describe({}, std::vector<Controller>{}), "Input: no key held; no controller");
    std::vector<HeldKey> keys{{"Left", 12s}, {"Space", 1500ms}};
    std::vector<Controller> pads{{"Pad A", {{"leftx", -0.5f}, {"righttrigger", 1.0f}}}, {"Pad B", {}}};
    EXPECT_EQ(describe(keys, pads),
              "Input: keys held Left 12 s, Space 1.5 s; controllers Pad A (leftx -0.50, righttrigger 1.00), "
              "Pad B (no axis past 0.22)");
}

}  // namespace held_input_test
