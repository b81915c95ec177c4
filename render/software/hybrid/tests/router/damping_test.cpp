// What damps the router's moves: switch credits (6 at most, one regained a
// minute), 10 s between moves, and waits that double on flapping and decay
// with quiet time.
#include <gtest/gtest.h>

#include <string>

#include "render/software/hybrid/tests/router/script.hpp"
#include "testlib/logs/log_lines.hpp"

namespace damping_test {

namespace {

using namespace pennon_router_testing;
using std::chrono::seconds;

TEST(RouterDamping, CreditsAreTakenByMovesAndRegainedOneAMinute) {
    pennon::testing::LogLines lines(std::string(hy::kRouterLogTarget));
    Script s;
    for (int i = 0; i < 6; ++i) s.router.switch_to(i % 2 == 0 ? hy::Side::Gpu : hy::Side::Cpu, s.now(), "a test");
    struct Step {
        double wait_ms;
        bool may_escape;
        bool keeping_one;
    } steps[] = {
        {0, false, false},      // all six taken
        {30000, false, false},  // half a credit back
        {30000, true, false},   // one
        {60000, true, true},    // two
        {600000, true, true},   // capped at six
    };
    for (const auto& step : steps) {
        s.wait(step.wait_ms);
        EXPECT_EQ(s.router.may_escape(s.now()), step.may_escape) << s.router.credits();
        EXPECT_EQ(s.router.may_escape_keeping_one(s.now()), step.keeping_one) << s.router.credits();
    }
    EXPECT_EQ(s.router.credits(), 6.0f);
    // Refusals are said once per stay.
    EXPECT_EQ(lines.starting("Frames stay"),
              (std::vector<std::string>{"Frames stay on the Cpu for now: 6 switches made lately"}));

    // A move that answers a return request costs none; the same move without one costs one.
    s.router.probe_verdict(true, 90, 60, 250000);
    s.router.switch_to(hy::Side::Gpu, s.now(), "a return");
    EXPECT_EQ(s.router.credits(), 6.0f);
    s.router.switch_to(hy::Side::Cpu, s.now(), "a test");
    s.router.switch_to(hy::Side::Gpu, s.now(), "a test");
    EXPECT_EQ(s.router.credits(), 4.0f);
}

TEST(RouterDamping, MovesWaitTenSecondsButEscapesDoNot) {
    Script s;
    s.router.switch_to(hy::Side::Gpu, s.now(), "a test");
    s.wait(9999);
    EXPECT_FALSE(s.router.may_switch(s.now()));
    EXPECT_FALSE(s.router.may_switch_keeping(s.now(), 1));
    EXPECT_TRUE(s.router.may_escape(s.now()));
    s.wait(1);
    EXPECT_TRUE(s.router.may_switch(s.now()));
}

TEST(RouterDamping, LeavingAHopelessSideWithNoCreditLeftNeedsOnlyTheTenSeconds) {
    pennon::testing::LogLines lines(std::string(hy::kRouterLogTarget));
    Script s;
    for (int i = 0; i < 6; ++i) s.router.switch_to(i % 2 == 0 ? hy::Side::Gpu : hy::Side::Cpu, s.now(), "a test");
    s.router.switch_to(hy::Side::Gpu, s.now(), "a test");
    using T = hy::Router::LeaveTest;
    EXPECT_FALSE(s.router.may_leave_hopeless(s.now(), T::MaySwitch, 100, 25));  // 10 s not passed
    s.wait(10000);
    EXPECT_FALSE(s.router.may_leave_hopeless(s.now(), T::MaySwitch, 100, 26));  // over a quarter: the credits count
    EXPECT_TRUE(s.router.may_leave_hopeless(s.now(), T::MaySwitch, 100, 25));   // exactly a quarter: only the 10 s
    const auto all = lines.lines();
    EXPECT_EQ(all.back(), "Frames stay on the Gpu for now: 6 switches made lately");  // said once per stay
}

// 10 s -> 20 s -> 40 s ... at most 300 s for returns to the GPU within 600 s
// of the move before; ten quiet minutes halve it again.
TEST(RouterDamping, TheReturnWaitDoublesOnFlappingAndDecaysWithQuiet) {
    pennon::testing::LogLines lines(std::string(hy::kRouterLogTarget));
    Script s;
    s.router.switch_to(hy::Side::Gpu, s.now(), "a test");
    EXPECT_EQ(s.router.return_wait_base(), seconds(10));
    for (int expected : {20, 40, 80, 160, 300, 300}) {
        s.wait(20000);
        s.router.switch_to(hy::Side::Cpu, s.now(), "a test");
        s.wait(20000);
        s.router.switch_to(hy::Side::Gpu, s.now(), "a test");
        EXPECT_EQ(s.router.return_wait_base(), seconds(expected));
    }
    EXPECT_EQ(
        lines.lines().back(),
        "Frames went back to the GPU soon after coming back: what moves them off a side that keeps up waits 300 s "
        "now");
    // 20 quiet minutes: halved twice at the next move, which then is no quick return.
    s.wait(1200000);
    s.router.switch_to(hy::Side::Cpu, s.now(), "a test");
    EXPECT_EQ(s.router.return_wait_base(), seconds(75));
    // The wait the rules use decays the same way between moves, never below 10 s.
    s.wait(600000 * 4);
    EXPECT_EQ(s.router.return_wait(s.now()), seconds(10));
}

// Each leave of a far slower GPU doubles the wait before a new try: 60, 120,
// 240 s, at most 300 s.
TEST(RouterDamping, NoNewTryWaitsDouble) {
    Script s;
    for (int expected : {60, 120, 240, 300, 300}) {
        s.to_gpu(30, 5);
        const auto d = s.gpu_until(6, 150);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->reason,
                  "the GPU took 150 ms a frame or more, over 4 times the CPU's 30 (any memory, KX-130): no new "
                  "try for " +
                      std::to_string(expected) + " s");
        s.router.switch_to(hy::Side::Cpu, s.now(), d->reason);
        EXPECT_TRUE(s.router.gpu_slower(s.now()).first);  // the stay holds frames on the CPU
        s.wait(expected * 1000.0 + 1000);
    }
}

}  // namespace

namespace {

TEST(RouterMoves, AGpuOverTwiceTheBudgetWithMemoryTightIsMarkedHopeless) {
    for (bool tight : {false, true}) {
        Script s;
        s.to_gpu(30, 5);
        s.router.set_memory_tight(tight);
        for (int i = 0; i < 8; ++i) s.gpu(90, kFrame, 1000);  // 5 measured, over 80 ms
        s.router.switch_to(hy::Side::Cpu, s.now(), "a test");
        EXPECT_EQ(s.router.mark_hopeless_after_leave(), tight);
        EXPECT_EQ(s.router.around().gpu_hopeless, tight);
    }
}

}  // namespace

}  // namespace damping_test
