/*
 * Feeds a SpinGate made-up durations and end times, so the results don't depend on the machine,
 * then checks thread_cpu_time() against the real clock. The gate is given each time as an
 * argument, so a test can look at the end of the shut period without sleeping.
 */
#include "platform/spin_gate.hpp"

#include <gtest/gtest.h>

namespace pennon_platform::spin_gate_test {
namespace {

using namespace std::chrono_literals;
using Clock = SpinGate::Clock;

TEST(SpinGate, ASpinOffItsCpuForMoreThanHalfItsTimeOrWithoutItsWakeShutsTheGate) {
    const struct {
        const char* name;
        Clock::duration wall;
        Clock::duration on_cpu;
        bool woken;
        bool open_after;
    } cases[] = {
        {"on its CPU throughout", 1000us, 1000us, true, true},
        {"half on its CPU", 1000us, 500us, true, true},
        {"just under half", 1000us, 499us, true, false},
        {"preempted for a time slice", 4000us, 1000us, true, false},
        {"never ran", 1000us, 0us, true, false},
        {"ran out on its CPU", 1000us, 1000us, false, false},
        {"too short to judge", 40us, 0us, true, true},
        {"too short to judge, ran out", 40us, 40us, false, true},
    };
    // Past the epoch, where a new gate's shut_until_ stands, so each gate starts open.
    const Clock::time_point end = Clock::time_point{} + 10s;
    for (const auto& c : cases) {
        SpinGate gate;
        ASSERT_TRUE(gate.open(end)) << c.name;
        gate.spun(c.wall, c.on_cpu, end, c.woken);
        EXPECT_EQ(gate.open(end), c.open_after) << c.name;
        // The gate is still shut 1 us before the period ends and open exactly at its end, as
        // open() compares with >=.
        EXPECT_EQ(gate.open(end + SpinGate::shut_for - 1us), c.open_after) << c.name;
        EXPECT_TRUE(gate.open(end + SpinGate::shut_for)) << c.name;
    }
}

TEST(SpinGate, AShutGateStaysShutWhileSpinsStillShowABusyMachine) {
    SpinGate gate;
    const Clock::time_point t0 = Clock::time_point{} + 10s;
    gate.spun(1000us, 100us, t0, true);
    const Clock::time_point t1 = t0 + SpinGate::shut_for;
    ASSERT_TRUE(gate.open(t1));
    // The second bad spin shuts the gate from its own end, so it is still shut 100 ms after t1,
    // which is 300 ms after t0.
    gate.spun(1000us, 100us, t1, true);
    EXPECT_FALSE(gate.open(t1 + SpinGate::shut_for / 2));
    gate.spun(1000us, 1000us, t1 + SpinGate::shut_for, true);
    EXPECT_TRUE(gate.open(t1 + SpinGate::shut_for));
}

TEST(SpinGate, AThreadsCpuTimeGrowsWithItsWorkAndNeverPastTheClock) {
    // The wall clock is read first here and last below, so its span encloses the CPU time's.
    const auto wall0 = Clock::now();
    const auto cpu0 = thread_cpu_time();
    // Has to be a busy loop: a sleeping thread uses almost no CPU time.
    while (thread_cpu_time() - cpu0 < 2ms) {}
    const auto cpu = thread_cpu_time() - cpu0;
    const auto wall = Clock::now() - wall0;
    EXPECT_GE(cpu, 2ms);
    EXPECT_LE(cpu, wall + 1ms);  // the two clocks step apart by less than that
}

}  // namespace
}  // namespace pennon_platform::spin_gate_test
