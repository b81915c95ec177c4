/*
 * Checks the figures that the memory rules start from: the device's RAM, with an optional test
 * figure from the environment, the fixed ceiling worked out from it, the estimate of GPU memory
 * and the process footprint. Most calculations are fed from tables, so the expected values can be
 * traced by hand; a few tests also read the real machine. The ceiling's state is shared across the
 * process and the test figure is read once in it, so the tests concerned reset the state or run in
 * a child.
 */
#include "memory/memory_ceiling.hpp"

#include "base/switches.hpp"
#include "memory/fixed_ceiling.hpp"
#include "memory_test_support.hpp"
#include "platform/memory.hpp"
#include "platform/memory_footprint.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace pennon_memory::memory_ceiling::memory_ceiling_test {
namespace {

using namespace std::chrono_literals;
using test::MiB;
constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();

// The text is a count of MiB: whitespace around it and one leading plus are allowed, and anything
// else but digits gives no value. 0 is a value, not a failure. 17592186044415 times 2^20 is 2^64 -
// 2^20, the last product that fits; from the next count on the result stays at MAX.
TEST(TestRamMb, Parsing) {
    struct Case {
        const char* text;
        std::optional<std::uint64_t> bytes;
    };
    const Case cases[] = {
        {"4096", 4294967296ull},
        {" 4096 ", 4294967296ull},
        {"\t+4096\n", 4294967296ull},
        {"0", 0},
        {"4096MB", std::nullopt},
        {"4096 MB", std::nullopt},
        {"-4096", std::nullopt},
        {"+-1", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"+", std::nullopt},
        {"4 096", std::nullopt},
        {"0x100", std::nullopt},
        {"1.5", std::nullopt},
        // The largest count that fits, then counts that must not wrap into a
        // tiny device: they saturate.
        {"17592186044415", MAX - (MiB - 1)},
        {"17592186044416", MAX},
        {"17592186044417", MAX},
        {"18446744073709551616", MAX},
        {"99999999999999999999999999999", MAX},
    };
    for (const Case& c : cases) EXPECT_EQ(device_ram::parse_test_ram_mb(c.text), c.bytes) << '"' << c.text << '"';
}

// The ceiling is the smaller of half the RAM less 600 MiB and 39% of the RAM, with a floor of 768
// MiB; capped tells that the 39% won. At 4 GiB, 1448 is below 1597; at 8 GiB, 3194 is below 3496.
// The exact bytes come from dividing first: 8589934592 / 100 = 85899345, times 39 = 3350074455.
TEST(FixedCeiling, FromTheRam) {
    constexpr std::uint64_t GiB = std::uint64_t{1} << 30;
    struct Case {
        // ram is what the system reported, with no value when it couldn't be read, and test_ram
        // the override; r is the figure made of the two, before any ceiling.
        std::optional<std::uint64_t> ram, test_ram;
        std::uint64_t r, ceiling;
        bool capped;
    };
    const Case cases[] = {
        {8 * GiB, std::nullopt, 8 * GiB, 3350074455ull, true},  // 0.39 of it: 3194 MB
        {4 * GiB, std::nullopt, 4 * GiB, 1448 * MiB, false},    // half less 600 MB
        {1 * GiB, std::nullopt, 1 * GiB, 768 * MiB, false},     // never under 768 MB
        {std::nullopt, std::nullopt, 4 * GiB, 1448 * MiB, false},
        {100 * MiB, std::nullopt, 3 * GiB, 936 * MiB, false},  // a figure under 512 MiB: a 3 GB phone's
        {8 * GiB, 4 * GiB, 4 * GiB, 1448 * MiB, false},        // the test figure when smaller
        {std::nullopt, 16 * GiB, 3 * GiB, 936 * MiB, false},   // unread RAM counts as 3 GiB against it
        {64 * GiB, std::nullopt, 64 * GiB, 26800595913ull, true},
    };
    for (const Case& c : cases) {
        const auto figure = device_ram::ram_figure(c.ram, c.test_ram);
        EXPECT_EQ(figure.r, c.r) << c.r;
        const auto fixed = device_ram::fixed_ceiling(figure.r);
        EXPECT_EQ(fixed.bytes, c.ceiling) << c.r;
        EXPECT_EQ(fixed.capped, c.capped) << c.r;
        EXPECT_LT(fixed.bytes, figure.r);
    }
}

TEST(FixedCeiling, TheDefaultLimitIsThisMachines) {
    test::reset_memory_state();
    // Takes the same switch into account as the limit does, so the expected value still holds when
    // the tests are run with it set.
    const char* test = pennon::read_switch("PENNON_TEST_RAM_MB");
    const auto figure = device_ram::ram_figure(pennon_platform::physical_memory(),
                                               test ? device_ram::parse_test_ram_mb(test) : std::nullopt);
    EXPECT_EQ(default_limit(), device_ram::fixed_ceiling(figure.r).bytes);
    // Without a ceiling, a request the size of the machine is refused.
    if (auto ram = pennon_platform::physical_memory()) {
        EXPECT_LT(default_limit(), *ram);
        EXPECT_FALSE(alloc_admission::admits_weighed(*ram, alloc_admission::Kind::Needed, "a bitmap's pixels"));
        EXPECT_TRUE(
            alloc_admission::admits_weighed(default_limit(), alloc_admission::Kind::Needed, "a bitmap's pixels"));
    }
    test::reset_memory_state();
}

// The figure is kept after the first call, so each case needs a process of its own. Setting the
// variable to 1 between the calls proves it: reading again would give 1 MiB.
TEST(TestRamMb, ReadOnceFromTheEnvironment) {
    struct Case {
        const char* value;  // null = unset
        std::optional<std::uint64_t> bytes;
        const char* line;
    };
    const Case cases[] = {
        {" 4096 ", 4294967296ull,
         "PENNON_TEST_RAM_MB=4096: TEST SIZING, the memory rules take this device as one with at most 4096 MB of RAM "
         "(KX-152)"},
        {"4096MB", std::nullopt, nullptr},
        {"-1", std::nullopt, nullptr},
        {nullptr, std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        std::string error = test::in_child([&c]() -> std::string {
            test::Lines lines;
            if (c.value) {
                setenv("PENNON_TEST_RAM_MB", c.value, 1);
            } else {
                // Clears a value that the child may have inherited from the environment of the
                // test run.
                unsetenv("PENNON_TEST_RAM_MB");
            }
            auto first = device_ram::test_override();
            setenv("PENNON_TEST_RAM_MB", "1", 1);
            auto second = device_ram::test_override();
            auto said = lines.take();
            std::string e;
            if (first != c.bytes) e += "value; ";
            if (second != first) e += "read twice; ";
            if (c.line == nullptr && !said.empty()) e += "said something: " + said[0].text;
            if (c.line != nullptr &&
                (said.size() != 1 || said[0].text != c.line || said[0].level != memory_log::Level::Warn))
                e += "line: " + (said.empty() ? std::string("none") : said[0].text);
            return e;
        });
        EXPECT_EQ(error, "") << (c.value ? c.value : "(unset)");
    }
}

// t0 is taken once per test and ages are added to it in the call, so no case depends on how long
// the run takes.
class Gpu : public ::testing::Test {
protected:
    pennon_platform::Instant t0 = pennon_platform::now();
    GpuReading reading(std::uint64_t figure_mb, std::uint64_t ours_at_mb) {
        GpuReading r;
        r.taken_at = t0;
        r.figure = figure_mb * MiB;
        r.ours_at = ours_at_mb * MiB;
        return r;
    }
};

std::string reason_of(const GpuMeasure& m) {
    if (auto* u = std::get_if<Unusable>(&m)) return std::string(u->reason);
    return "estimate";
}

// All cases hold 100 MiB now at a factor of 130. An age of 60 s still passes, 1 ms more doesn't,
// and a reading from the future counts as new. A figure below our own count is refused with 40 MiB
// held at the reading but tolerated with 30.
TEST_F(Gpu, UnusableReadings) {
    struct Case {
        const char* name;
        GpuReading r;
        pennon_platform::Duration age;
        bool apart;
        // 0 means unknown and switches off the check against the RAM.
        std::uint64_t device_ram;
        const char* reason;
    };
    GpuReading none;
    GpuReading not_growing = reading(300, 80);
    not_growing.not_growing = true;
    const Case cases[] = {
        {"in the system's figure", reading(300, 80), 1s, false, 0, "the GPU's memory is in the system's figure"},
        {"never read", none, 1s, true, 0, "no reading"},
        {"doesn't grow", not_growing, 1s, true, 0, "the system's figure doesn't grow with our GPU memory"},
        {"zero", reading(0, 80), 1s, true, 0, "the system said 0"},
        {"60 s old", reading(300, 80), 60s, true, 0, "estimate"},
        {"60.001 s old", reading(300, 80), 60001ms, true, 0, "the reading is old"},
        {"clock went back", reading(300, 80), -5s, true, 0, "estimate"},
        {"less than ours", reading(39, 40), 1s, true, 0, "the system said less than our own count"},
        {"ours small, figure below it", reading(20, 30), 1s, true, 0, "estimate"},
        {"more than the RAM", reading(300, 80), 1s, true, 256 * MiB, "the system said more than the device's RAM"},
        {"RAM unknown", reading(300, 80), 1s, true, 0, "estimate"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reason_of(measure_gpu(c.r, t0 + c.age, 100 * MiB, 130, c.apart, c.device_ram)), c.reason) << c.name;
}

TEST_F(Gpu, Estimates) {
    struct Case {
        const char* name;
        GpuReading r;
        std::uint64_t ours_mb;
        std::uint64_t factor;
        std::uint64_t expect_mb;
        // The factor read off the figure and the total: 300 / 200 gives 150, while 300 of 1024 is
        // 29% and comes out as 130. It doesn't enter this estimate, which uses the factor passed
        // in, so both cases expect 326.
        std::optional<std::uint64_t> measured;
    };
    GpuReading with_total = reading(300, 80);
    with_total.total = 1024 * MiB;
    with_total.total_valid = true;
    GpuReading small_total = with_total;
    small_total.total = 200 * MiB;
    GpuReading invalid_total = small_total;
    invalid_total.total_valid = false;
    GpuReading tiny_total = with_total;
    tiny_total.total = 127 * MiB;
    const Case cases[] = {
        {"growth at the factor", with_total, 100, 130, 326, 130},
        {"factor from a small total", small_total, 100, 130, 326, 150},
        {"total not valid", invalid_total, 100, 130, 326, std::nullopt},
        {"total under 128 MiB", tiny_total, 100, 130, 326, std::nullopt},
        // Less held now than at the reading: nothing added.
        {"shrunk", reading(300, 80), 50, 130, 300, std::nullopt},
        // Our own count at 130% is the floor.
        {"floor of our own", reading(100, 80), 1000, 100, 1300, std::nullopt},
        // Under 32 MiB at the reading: our own at the factor counts too.
        {"small at the reading", reading(10, 20), 40, 150, 60, std::nullopt},
    };
    for (const Case& c : cases) {
        auto m = measure_gpu(c.r, t0 + 1s, c.ours_mb * MiB, c.factor, true, 0);
        auto* e = std::get_if<Estimate>(&m);
        // Must stop the test on failure, because e is dereferenced below.
        ASSERT_NE(e, nullptr) << c.name << ": " << reason_of(m);
        EXPECT_EQ(e->bytes, c.expect_mb * MiB) << c.name;
        EXPECT_EQ(e->factor, c.measured) << c.name;
    }
}

// Four stores overwrite all three slots, so counts left by earlier tests can't show through; the 1
// has been pushed out.
TEST(GpuOursRecent, KeepsTheLastThreeNewestFirst) {
    for (std::uint64_t b : {1, 2, 3, 4}) set_gpu_ours(b);
    auto recent = gpu_ours_recent();
    EXPECT_EQ(recent[0].bytes, 4u);
    EXPECT_EQ(recent[1].bytes, 3u);
    EXPECT_EQ(recent[2].bytes, 2u);
    EXPECT_TRUE(recent[2].at.has_value());
}

TEST(GpuReadings, StoredAndCopied) {
    GpuReading r;
    r.taken_at = pennon_platform::now();
    r.figure = 5;
    r.total_valid = true;
    set_gpu_reading(r);
    auto copy = gpu_reading();
    EXPECT_EQ(copy.figure, 5u);
    EXPECT_TRUE(copy.total_valid);
    EXPECT_EQ(copy.taken_at, r.taken_at);
}

// Adds RssAnon and VmSwap: 1200 + 30 = 1230 kB. VmRSS isn't counted, and a missing VmSwap is taken
// as 0. The name must match whole and the unit must be kB, otherwise there is no value.
TEST(Footprint, ParsesStatus) {
    EXPECT_EQ(pennon_platform::parse_status_footprint("VmRSS:\t  5000 kB\nRssAnon:\t  1200 kB\nVmSwap:\t 30 kB\n"),
              1230u * 1024);
    EXPECT_EQ(pennon_platform::parse_status_footprint("RssAnon: 7 kB\n"), 7u * 1024);
    EXPECT_EQ(pennon_platform::parse_status_footprint("RssAnonX: 7 kB\n"), std::nullopt);
    EXPECT_EQ(pennon_platform::parse_status_footprint("RssAnon: 7 MB\n"), std::nullopt);
    EXPECT_EQ(pennon_platform::parse_status_footprint(""), std::nullopt);
    // The live figure grows when we touch fresh memory.
    auto before = pennon_platform::process_footprint();
    ASSERT_TRUE(before);
    // Filling with 1 writes to every page, which is what makes the memory resident; merely
    // reserved memory wouldn't show. The vector stays alive past the second reading.
    std::vector<char> touched(32 * MiB, 1);
    auto after = pennon_platform::process_footprint();
    ASSERT_TRUE(after);
    // Leaves 2 MiB for other changes in the process between the two readings.
    EXPECT_GE(*after, *before + 30 * MiB);
}

}  // namespace
}  // namespace pennon_memory::memory_ceiling::memory_ceiling_test
