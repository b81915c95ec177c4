/*
 * Checks the CPU counts in two ways. The parsers get literal cpuinfo and cgroup texts with known
 * answers, while the live counts are held only to bounds, such as usable not above logical,
 * because their values differ by machine. One test narrows a thread's affinity to a single CPU to
 * see that the usable count follows.
 */
#include "platform/cpu.hpp"

#include <gtest/gtest.h>

#include <sched.h>

#include <thread>

namespace pennon_platform::cpu_test {
namespace {

// An expected count of 0 means that the text gave no core ids to count by.
struct CpuinfoCase {
    const char* name;
    const char* text;
    unsigned expected;
};

TEST(Cpu, CountsPhysicalCoresInCpuinfo) {
    // The texts differ in the blanks around the colon and in whether a blank line ends the last
    // block; neither may change the count.
    const CpuinfoCase cases[] = {
        {"two hyper-threads of one core",
         "processor\t: 0\nphysical id\t: 0\ncore id\t\t: 0\n\nprocessor\t: 1\nphysical id\t: 0\ncore id\t\t: 0\n\n", 1},
        {"same core id in two packages is two cores",
         "processor : 0\nphysical id : 0\ncore id : 0\n\nprocessor : 1\nphysical id : 1\ncore id : 0\n", 2},
        {"four cores, no hyper-threads",
         "processor:0\nphysical id:0\ncore id:0\n\nprocessor:1\nphysical id:0\ncore id:1\n\n"
         "processor:2\nphysical id:0\ncore id:2\n\nprocessor:3\nphysical id:0\ncore id:3\n",
         4},
        // Virtual machines often leave out "physical id".
        {"core ids without packages", "processor:0\ncore id:0\n\nprocessor:1\ncore id:1\n\n", 2},
        {"no topology (some ARM kernels)", "processor\t: 0\nBogoMIPS\t: 48.00\n\nprocessor\t: 1\n", 0},
        {"garbage core id", "processor:0\ncore id: x\n", 0},
        {"empty", "", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(count_physical_cores(c.text), c.expected) << c.name;
}

TEST(Cpu, CountsAreOrdered) {
    unsigned logical = logical_cpu_count();
    EXPECT_GE(logical, 1u);
    EXPECT_GE(physical_core_count(), 1u);
    EXPECT_LE(physical_core_count(), logical);
    EXPECT_GE(usable_cpu_count(), 1u);
    EXPECT_LE(usable_cpu_count(), logical);
}

TEST(Cpu, UsableCountFollowsAffinity) {
    unsigned seen = 0;
    bool pinned = false;
    // In a thread of its own, so the test process keeps its affinity.
    std::thread([&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        // Leaves pinned false, which the assertion after the join reports.
        if (sched_getaffinity(0, sizeof set, &set) != 0) return;
        // The CPU to pin to is taken from the set already allowed, since CPU 0 may lie outside it.
        int first = -1;
        for (int i = 0; i < CPU_SETSIZE && first < 0; ++i)
            if (CPU_ISSET(i, &set)) first = i;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        // Here 0 means the calling thread, not the whole process.
        pinned = sched_setaffinity(0, sizeof one, &one) == 0;
        seen = usable_cpu_count();
    }).join();
    ASSERT_TRUE(pinned);
    EXPECT_EQ(seen, 1u);
}

TEST(Cpu, CgroupQuotaInWholeCpus) {
    // The text is quota, then period, and a part of a CPU counts as a whole one: 150000 / 100000
    // is 1.5 and gives 2, 50000 / 100000 gives 1. No limit, a zero period or a missing number
    // gives none.
    struct Case {
        const char* text;
        std::optional<unsigned> cpus;
    } cases[] = {
        {"max 100000\n", std::nullopt}, {"200000 100000\n", 2u},      {"150000 100000", 2u},
        {"50000 100000\n", 1u},         {"100000 100000\n", 1u},      {"100001 100000\n", 2u},
        {"-1 100000\n", std::nullopt},  {"100000 0\n", std::nullopt}, {"", std::nullopt},
        {"200000\n", std::nullopt},     {"2x 100000", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(cpus_of_cpu_max(c.text), c.cpus) << c.text;
    EXPECT_EQ(cpus_of_quota(-1, 100000), std::nullopt);  // cgroup v1's "no quota"
    EXPECT_EQ(cpus_of_quota(250000, 100000), 3u);
    EXPECT_GE(available_cpu_count(), 1u);
    EXPECT_LE(available_cpu_count(), usable_cpu_count());
}

}  // namespace
}  // namespace pennon_platform::cpu_test
