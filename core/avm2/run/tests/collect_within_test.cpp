// Collections inside one script run: a haxe program whose loops make garbage
// at the top of the run and inside methods that natives call while holding
// values of their own (a sort's comparator, forEach and every callbacks,
// getters read by JSON.stringify, toString called by join) prints what
// haxe's interpreter prints, with a collection forced at every safe point of
// a collectable loop (or every other one, so that calls also run in place) and
// when paced by what the run allocates.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "harness.hpp"
#include "memory/memory_ceiling.hpp"
#include "platform/memory_footprint.hpp"
#include "programs.hpp"
#include "testlib/memory/resident_bound.hpp"

namespace collect_within_test {

namespace {

struct Case {
    const char* what;
    uint32_t collect_every;
    bool optimize;
};

TEST(CollectWithin, TheRunKeepsWhatItHoldsThroughItsCollections) {
    const std::vector<std::string> expected = avm2_test::program_expected("CollectWithin");
    ASSERT_FALSE(expected.empty());
    const Case cases[] = {
        {"every safe point", 1, true},
        {"every other safe point, unoptimised", 2, false},
        {"paced", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        avm2_run::Options options;
        options.collect_every = c.collect_every;
        options.optimize = c.optimize;
        options.time_limit = std::chrono::minutes(4);
        const avm2_run::Outcome out = avm2_run::run_swf(avm2_test::program_movie("CollectWithin"), options);
        EXPECT_EQ(out.uncaught, "");
        EXPECT_EQ(out.lines, expected);
        if (c.collect_every) {
            EXPECT_GT(out.collections_within, 100u);
        }
    }
}

// Two gigabytes of strings and objects, each dropped a turn after it was
// made, under a ceiling of 1 GiB: without collections inside the run its
// memory check ends it with #1000 half-way. In a child, whose ceiling and
// reading are its own.
[[noreturn]] void run_short_lived_under_a_small_ceiling() {
    pennon_memory::memory_ceiling::set_limit(uint64_t{1} << 30);
    if (const auto footprint = pennon_platform::process_footprint())
        pennon_memory::memory_ceiling::set_used(*footprint);
    avm2_run::Options options;
    options.time_limit = std::chrono::minutes(4);
    const avm2_run::Outcome out = avm2_run::run_swf(avm2_test::program_movie("ShortLived"), options);
    const bool ok =
        out.uncaught.empty() && out.lines == avm2_test::program_expected("ShortLived") && out.collections_within > 0;
    if (!ok)
        std::fprintf(stderr, "%s / %zu lines / %llu collections\n", out.uncaught.c_str(), out.lines.size(),
                     static_cast<unsigned long long>(out.collections_within));
    _exit(ok ? 0 : 1);
}

TEST(CollectWithin, GarbagePastTheCeilingIsCollectedWithinTheRun) {
    EXPECT_EXIT(run_short_lived_under_a_small_ceiling(), ::testing::ExitedWithCode(0), "");
}

// Two gigabytes of 1 MiB Vectors dropped as they are made, under a ceiling of
// 1 GiB: memory admission counts each as pending until the next reading,
// which comes after the frame, so the run goes on only if the collections
// inside it give back what they freed. The same Vectors kept are live data
// past the ceiling: #1000. In a child, whose ceiling and reading are its own.
[[noreturn]] void run_short_lived_vectors_under_a_small_ceiling() {
    pennon_memory::memory_ceiling::set_limit(uint64_t{1} << 30);
    if (const auto footprint = pennon_platform::process_footprint())
        pennon_memory::memory_ceiling::set_used(*footprint);
    avm2_run::Options options;
    options.time_limit = std::chrono::minutes(4);
    const avm2_run::Outcome out = avm2_run::run_swf(avm2_test::program_movie("ShortLivedVectors"), options);
    // Where the kept ones stop depends on when the footprint is read (a
    // loaded machine reads it at other points of the run); that they stop
    // with #1000 does not.
    const bool ok = out.uncaught.empty() && out.lines.size() == 2 && out.lines[0] == "dropped 2048 2096128" &&
                    out.lines[1].starts_with("live 1000 ") && out.collections_within > 0;
    if (!ok)
        std::fprintf(stderr, "%s / %s / %s / %llu collections\n", out.uncaught.c_str(),
                     out.lines.empty() ? "" : out.lines[0].c_str(), out.lines.size() < 2 ? "" : out.lines[1].c_str(),
                     static_cast<unsigned long long>(out.collections_within));
    _exit(ok ? 0 : 1);
}

TEST(CollectWithin, DroppedVectorsPastTheCeilingAreGivenBackToAdmission) {
    EXPECT_EXIT(run_short_lived_vectors_under_a_small_ceiling(), ::testing::ExitedWithCode(0), "");
}

// 120 million characters by StringBuf: the garbage each add makes may pile up
// only so far beside the kept text that the run's peak stays within twice
// the text above what a small run took (as the build holds it: the address
// sanitizer's red zones and quarantine on top). In a child, whose peak is
// its own.
[[noreturn]] void run_string_buf_growth() {
    avm2_run::Options options;
    options.time_limit = std::chrono::minutes(4);
    // A first run takes what any run takes: the peak after it is the base.
    const avm2_run::Outcome small = avm2_run::run_swf(avm2_test::program_movie("Ints"), options);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const avm2_run::Outcome out = avm2_run::run_swf(avm2_test::program_movie("StringBufGrowth"), options);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    const double text_bytes = 120000072.0;  // narrow
    const double grown = static_cast<double>(after.ru_maxrss - before.ru_maxrss) * 1024.0;
    const bool ok = small.uncaught.empty() && out.uncaught.empty() &&
                    out.lines == std::vector<std::string>{"built 120000072 57"} &&
                    grown <= static_cast<double>(testlib::resident_bound(static_cast<std::uint64_t>(2 * text_bytes)));
    std::fprintf(stderr, "%s / %s / peak grew %.1f MB for %.1f MB of text\n", out.uncaught.c_str(),
                 out.lines.empty() ? "" : out.lines[0].c_str(), grown / 1e6, text_bytes / 1e6);
    _exit(ok ? 0 : 1);
}

TEST(CollectWithin, AStringBuiltByAppendsPeaksWithinTwiceItsText) {
    EXPECT_EXIT(run_string_buf_growth(), ::testing::ExitedWithCode(0), "");
}

}  // namespace

}  // namespace collect_within_test
