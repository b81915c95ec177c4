// A haxe movie appending to a field's htmlText of 4 million characters a
// thousand times, each result read whole and kept, through the harness under
// a 1 GiB machine's ceiling: each text made whole is counted and admitted,
// so the loop ends in a caught #1000 near the ceiling and the next frame
// runs. Uncounted, the texts took 4.1 GB; where an address space bound made
// the allocation fail, the process ended. And a text doubled until the
// ceiling refuses its next buffer.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "core/avm2/flash/tests/harness_peak.hpp"
#include "testlib/memory/resident_bound.hpp"

namespace field_joins_test {

namespace {

using flash_test::Measured;

Measured run_under_ceiling(const std::string& movie, int frames) {
    return flash_test::run_under_ceiling(movie, frames, 1024);
}

TEST(FieldJoins, TextsReadWholeEndInACaughtErrorWithinTheCeiling) {
    const Measured m = run_under_ceiling(flash_test::program("FieldJoins"), 3);
    ASSERT_EQ(m.status, 0) << m.log.substr(0, 4000);
    EXPECT_EQ(m.traces, "caught 1000\nnext 0\n") << m.log.substr(0, 4000);
    EXPECT_LT(m.peak_kib, testlib::resident_bound_kib(928L * 1024)) << "peak " << m.peak_kib / 1024 << " MiB";
}

// `s = s + s` from 16 units: each buffer is asked for before it is made, so
// the doubling that would pass the ceiling is a caught #1000 and the text
// stays as it was. Unasked, the 2^30-unit text (1 GiB) was made whole past
// the ceiling and the peak reached 1.06 GiB before the run's check saw it.
TEST(FieldJoins, ATextDoubledUntilTheCeilingIsRefusedBeforeItsBuffer) {
    const Measured m = run_under_ceiling(flash_test::program("TextDoubling"), 3);
    ASSERT_EQ(m.status, 0) << m.log.substr(0, 4000);
    std::smatch got;
    const std::regex expected("caught 1000 after ([0-9]+) ([0-9]+)\nadded ([0-9]+)\nnext\n");
    ASSERT_TRUE(std::regex_match(m.traces, got, expected)) << m.traces << m.log.substr(0, 4000);
    const int doublings = std::stoi(got[1]);
    const long long length = std::stoll(got[2]);
    EXPECT_EQ(length, 16LL << doublings);
    // 2^30 units (1 GiB) are refused on a 768 MiB ceiling, and sooner under
    // the sanitizers, whose footprint is larger.
    EXPECT_GE(doublings, 18);
    EXPECT_LE(doublings, 25);
    EXPECT_EQ(std::stoll(got[3]), length + 1);
    EXPECT_NE(m.log.find("a script's text"), std::string::npos) << m.log.substr(0, 4000);
    EXPECT_LT(m.peak_kib, testlib::resident_bound_kib(832L * 1024)) << "peak " << m.peak_kib / 1024 << " MiB";
}

}  // namespace

}  // namespace field_joins_test
