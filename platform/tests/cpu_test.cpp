#include "platform/cpu.hpp"

#include <gtest/gtest.h>

#include <sched.h>

#include <thread>

namespace pennon_platform {
namespace {

struct CpuinfoCase {
    const char* name;
    const char* text;
    unsigned expected;
};

TEST(Cpu, CountsPhysicalCoresInCpuinfo) {
    const CpuinfoCase cases[] = {
        {"two hyper-threads of one core",
         "processor\t: 0\nphysical id\t: 0\ncore id\t\t: 0\n\nprocessor\t: 1\nphysical id\t: 0\ncore id\t\t: 0\n\n",
         1},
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
        if (sched_getaffinity(0, sizeof set, &set) != 0) return;
        int first = -1;
        for (int i = 0; i < CPU_SETSIZE && first < 0; ++i)
            if (CPU_ISSET(i, &set)) first = i;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        pinned = sched_setaffinity(0, sizeof one, &one) == 0;
        seen = usable_cpu_count();
    }).join();
    ASSERT_TRUE(pinned);
    EXPECT_EQ(seen, 1u);
}

}  // namespace
}  // namespace pennon_platform
