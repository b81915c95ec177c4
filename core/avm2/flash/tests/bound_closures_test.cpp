// 100,000 objects of a Sprite subclass, each with one method read as a
// closure and kept: each object holds the closure it gave, and no more. The
// closures were kept in a table indexed by the method's disp id, which counts
// every inherited method: 3.7 KiB an object outside the collector's count.
#include <gtest/gtest.h>

#include <string>

#include "core/avm2/flash/tests/harness_peak.hpp"
#include "testlib/memory/resident_bound.hpp"

namespace bound_closures_test {

namespace {

TEST(BoundClosures, EachObjectHoldsOnlyTheClosuresReadFromIt) {
    const flash_test::Measured m = flash_test::run_under_ceiling(flash_test::program("BoundClosures"), 3, 1024);
    ASSERT_EQ(m.status, 0) << m.log.substr(0, 4000);
    EXPECT_EQ(m.traces, "made 100000 true\nnext\n") << m.log.substr(0, 4000);
    EXPECT_LT(m.peak_kib, testlib::resident_bound_kib(440L * 1024)) << "peak " << m.peak_kib / 1024 << " MiB";
}

}  // namespace

}  // namespace bound_closures_test
