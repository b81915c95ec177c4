// The builtin library's support functions: stub reports once per stub
// through the player's collection, warnings, casi32 over the calling
// code's domain memory, and Class refusing construction.
#include <gtest/gtest.h>

#include "harness_run.hpp"

namespace support_test {

namespace {

using flash_test::program;
using flash_test::run_harness;

// Searches again one character past each match's start, so overlapping matches count too: "aa" in
// "aaa" gives 2.
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(FlashSupport, StubsWarningsAndMemoryIntrinsics) {
    const auto run = run_harness(program("Support"), 1);
    // A failed run stops here and prints its errors, before its partial traces are compared.
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> want = {
        "casi32 7 7 9",
        "memory 9",
        "casi32 at 2 1506 Error #1506: The specified range is invalid.",
        "casi32 at 1024 1506 Error #1506: The specified range is invalid.",
        "casi32 at -4 2030 Error #2030: End of file was encountered.",
        "new Class 1115 Error #1115: Class$ is not a constructor.",
    };
    // The whole vectors are compared, so an extra, missing or reordered trace fails as well as a
    // changed one.
    EXPECT_EQ(run.traces, want) << run.errors;
    // Exactly one is asked for, so the check fails both when the report is absent (0) and when a
    // second call repeats it (2).
    EXPECT_EQ(count(run.errors, "Encountered stub: AVM2 flash.net.URLLoader.load()"), 1u) << run.errors;
    EXPECT_EQ(count(run.errors, "Encountered stub: AVM2 flash.net.URLStream constructor streaming support"), 1u);
    EXPECT_EQ(count(run.errors, "Encountered stub: AVM2 flash.display.Stage.null getter"), 1u);
    EXPECT_EQ(count(run.errors, "Encountered stub: AVM2 avm2.intrinsics.memory.casi32()"), 1u);
    EXPECT_EQ(count(run.errors, "pennon_core::avm2::globals::__pennon__: 1 null x"), 1u) << run.errors;
}

}  // namespace

}  // namespace support_test
