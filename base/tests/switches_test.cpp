/*
 * Sets environment variables and checks how switch_on, env_flag and parse_flag read them. The
 * first two keep their first answer for the life of the process, so a variable must be set before
 * its first read and later changes go unseen. Tests that depend on a first read therefore take a
 * new name from fresh, and captured log lines show when a switch reports itself off.
 */
#include "base/switches.hpp"
#include "base/log_filter.hpp"
#include "base/tests/capture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace pennon::switches_test {
namespace {

using pennon::testing::ScopedCapture;

// Switches are read once per process: a fresh name for each run of a test
// (--gtest_repeat) keeps the runs apart.
std::string fresh(const char* name) {
    // One counter serves all names. If the table below is the first to use it, its names end in
    // _1, _2 and so on, and no two calls return the same name.
    static int run = 0;
    return std::string(name) + "_" + std::to_string(++run);
}

TEST(Switches, SwitchOnIsOnUnlessExactlyZero) {
    ScopedCapture capture;
    log::set_filter(log::Filter::default_filter());
    struct Case {
        const char* name;
        const char* value;  // nullptr: unset
        bool on;
    };
    const Case cases[] = {
        {"PENNON_TEST_SW_UNSET", nullptr, true}, {"PENNON_TEST_SW_ZERO", "0", false},
        {"PENNON_TEST_SW_FALSE", "false", true}, {"PENNON_TEST_SW_NO", "no", true},
        {"PENNON_TEST_SW_OFF", "off", true},     {"PENNON_TEST_SW_EMPTY", "", true},
        {"PENNON_TEST_SW_SPACE", " 0", true},    {"PENNON_TEST_SW_ZEROZERO", "00", true},
    };
    std::string zero_name;
    for (const auto& c : cases) {
        std::string name = fresh(c.name);
        if (c.value) setenv(name.c_str(), c.value, 1);
        else unsetenv(name.c_str());
        EXPECT_EQ(switch_on(name), c.on) << name;
        // Just one case is off, so this ends up holding the full name, suffix included, that the
        // log line must show.
        if (!c.on) zero_name = name;
    }
    auto lines = capture->lines();
    // Eight switches were read and one line came out: a switch that stays on logs nothing.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message, zero_name + "=0: off");
    EXPECT_EQ(lines[0].level, log::Level::Warn);
}

TEST(Switches, EachSwitchIsReadOnce) {
    ScopedCapture capture;
    std::string sw = fresh("PENNON_TEST_SW_ONCE");
    setenv(sw.c_str(), "0", 1);
    EXPECT_FALSE(switch_on(sw));
    setenv(sw.c_str(), "1", 1);
    // Still off after the variable became "1", because the first answer is kept; the single log
    // line below shows the repeat is silent as well.
    EXPECT_FALSE(switch_on(sw));
    EXPECT_EQ(capture->count_containing(sw + "=0: off"), 1u);

    std::string flag = fresh("PENNON_TEST_FLAG_ONCE");
    setenv(flag.c_str(), "on", 1);
    EXPECT_EQ(env_flag(flag), true);
    setenv(flag.c_str(), "off", 1);
    EXPECT_EQ(env_flag(flag), true);
}

// parse_flag is given the value directly, so these cases touch neither the environment nor any
// kept answer.
TEST(Switches, FlagReadings) {
    struct Case {
        std::optional<std::string_view> value;
        std::optional<bool> flag;
    };
    // White space around the word is dropped, then the match is exact and case-sensitive: " true "
    // is true but "True" is unrecognised. Text that isn't well-formed UTF-8 is unrecognised even
    // when it contains "on".
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {"1", true},
        {"on", true},
        {"true", true},
        {" true ", true},
        {"\ttrue\n", true},
        // Unicode white space: no-break space and ideographic space.
        {"\xC2\xA0on\xE3\x80\x80", true},
        {"0", false},
        {"off", false},
        {"false", false},
        {"ON", std::nullopt},
        {"True", std::nullopt},
        {"yes", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"2", std::nullopt},
        {"on off", std::nullopt},
        // Not UTF-8.
        {"\xFFon", std::nullopt},
        {"on\xC2", std::nullopt},
        {"\xED\xA0\x80", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_flag(c.value), c.flag) << (c.value ? std::string(*c.value) : "<unset>");
}

TEST(Switches, FlagDefaultOnlyForUnrecognised) {
    // Fixed names do here, as every run sets the same values and a kept answer stays right.
    setenv("PENNON_TEST_FLAG_YES", "yes", 1);
    setenv("PENNON_TEST_FLAG_ZERO", "0", 1);
    unsetenv("PENNON_TEST_FLAG_UNSET");
    // The same variable is asked with both defaults and follows each, so the default must not be
    // kept with the answer.
    EXPECT_TRUE(env_flag("PENNON_TEST_FLAG_YES", true));
    EXPECT_FALSE(env_flag("PENNON_TEST_FLAG_YES", false));
    // A recognised "0" wins over the default.
    EXPECT_FALSE(env_flag("PENNON_TEST_FLAG_ZERO", true));
    EXPECT_TRUE(env_flag("PENNON_TEST_FLAG_UNSET", true));
}

}  // namespace
}  // namespace pennon::switches_test
