/*
 * Checks where the stack guard puts its soft and hard lines above the bottom of a thread's stack,
 * and when it switches itself off. Because the lines depend on the thread's stack size,
 * `run_on_thread` starts a thread of a chosen size, `probe` fills a `Seen` there, and the test
 * compares it after the join. Other tests call the bounds calculation directly, use the runner's
 * own thread, or drive the overflow log with a manual clock.
 */
#include "core/scripting/stack_guard.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <string>

#include "platform/clock.hpp"
#include "testlib/logs/log_lines.hpp"

namespace stack_guard_test {

namespace sg = pennon_core::stack_guard;

namespace {

// Carries the readings from the probed thread back to the test. The two flags start as true, so a
// probe that did not run can't pass the checks that expect false.
struct Seen {
    std::uintptr_t position = 0;
    sg::Bounds first, while_lowered, while_building_error, after;
    bool soft_fires = true, hard_fires = true;
    std::uint32_t amf_depth = 0;
};

// Takes the position once and reuses it, so the readings before and after the lowered sections can
// be compared. The order counts: `first` must be read before any lowering and `after` when both
// sections have ended.
void* probe(void* arg) {
    auto& seen = *static_cast<Seen*>(arg);
    seen.position = sg::position();
    seen.first = sg::bounds(seen.position);
    seen.soft_fires = sg::below_soft_line(seen.position);
    seen.hard_fires = sg::player_is_low_slow(seen.position);
    // The bounds are read inside the callable because the lowering lasts only while it runs. The
    // value it returns is passed out through `lowered`.
    seen.while_lowered = sg::lowered([] { return sg::bounds(sg::position()); });
    seen.while_building_error = sg::building_error([] { return sg::bounds(sg::position()); });
    seen.after = sg::bounds(seen.position);
    seen.amf_depth = sg::amf_depth_limit(seen.position);
    return nullptr;
}

Seen run_on_thread(std::size_t stack_size) {
    Seen seen;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    EXPECT_EQ(pthread_attr_setstacksize(&attr, stack_size), 0);
    pthread_t thread;
    EXPECT_EQ(pthread_create(&thread, &attr, probe, &seen), 0);
    // The thread writes into `seen` on this function's stack, so it must have ended before `seen`
    // is read or returned.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    return seen;
}

TEST(StackGuard, LinesOnAnEightMebibyteThread) {
    pennon::testing::LogLines log("pennon_core::stack_guard");
    Seen s = run_on_thread(8 << 20);
    ASSERT_NE(s.first.bottom, 0u);
    EXPECT_LT(s.first.bottom, s.position);
    EXPECT_LT(s.position - s.first.bottom, std::uintptr_t{8 << 20});
    EXPECT_EQ(s.first.soft - s.first.bottom, 256u * 1024);
    EXPECT_EQ(s.first.hard - s.first.bottom, 224u * 1024);
    EXPECT_FALSE(s.soft_fires);
    EXPECT_FALSE(s.hard_fires);
    // Lowered (and building an overflow error): both lines move down, the hard
    // one stays a line rather than being switched off.
    EXPECT_EQ(s.while_lowered.soft - s.first.bottom, 96u * 1024);
    EXPECT_EQ(s.while_lowered.hard - s.first.bottom, 64u * 1024);
    EXPECT_EQ(s.while_building_error.soft - s.first.bottom, 96u * 1024);
    EXPECT_EQ(s.while_building_error.hard - s.first.bottom, 64u * 1024);
    EXPECT_EQ(s.after.soft, s.first.soft);
    EXPECT_EQ(s.after.hard, s.first.hard);
    // The budget counts from the soft line, less a 128 KiB reserve.
    std::uintptr_t above_soft = s.position - s.first.soft;
    // One level is allowed for each KiB, up to 1024. Here about 8192 - 256 - 128 = 7808 KiB are
    // left over, so the cap decides.
    EXPECT_EQ(s.amf_depth, std::min<std::uintptr_t>((above_soft - 128 * 1024) / 1024, 1024));

    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);  // once per thread
    std::string expected =
        "Stack guard: ActionScript calls throw Error #1023 with less than 256 KB "
        "of the stack left (" +
        std::to_string((s.position - s.first.bottom) / 1024) + " KB left now)";
    // The number of KB left differs between runs, so it is worked out from the position given to
    // the first `bounds` call, the one that logs.
    EXPECT_EQ(lines[0], expected);
}

// The whole stack is 256 KiB, no more than the soft line's distance from the bottom, so no useful
// line fits. Zero lines mean the guard is off, and the AMF depth falls back to a fixed 128.
TEST(StackGuard, OffOnAQuarterMebibyteThread) {
    pennon::testing::LogLines log("pennon_core::stack_guard");
    Seen s = run_on_thread(256 << 10);
    EXPECT_EQ(s.first.soft, 0u);
    EXPECT_EQ(s.first.hard, 0u);
    EXPECT_FALSE(s.soft_fires);
    EXPECT_FALSE(s.hard_fires);
    // Lowering must leave a zero line at zero. Subtracting 160 KiB from it would wrap to an
    // address above every position and make the guard fire at once.
    EXPECT_EQ(s.while_lowered.soft, 0u);
    EXPECT_EQ(s.while_lowered.hard, 0u);
    EXPECT_EQ(s.while_building_error.soft, 0u);
    EXPECT_EQ(s.while_building_error.hard, 0u);
    EXPECT_EQ(s.amf_depth, 128u);
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Stack guard: this thread's stack size isn't known here, so it's off");
}

// A stack whose size cannot be read keeps its lines: 8 MiB are assumed below
// the first address seen, so runaway recursion still ends in #1023.
TEST(StackGuard, UnknownSizeAssumesEightMebibytesBelowTheFirstAddress) {
    const std::uintptr_t pos = std::uintptr_t{0x7fff'0000'0000};
    const sg::Bounds b = sg::detail::bounds_for(std::nullopt, pos);
    EXPECT_EQ(b.bottom, pos - 8 * 1024 * 1024);
    EXPECT_EQ(b.soft, b.bottom + 256 * 1024);
    EXPECT_EQ(b.hard, b.bottom + 224 * 1024);
    // Near the bottom of the address space the lines still exist.
    const sg::Bounds low = sg::detail::bounds_for(std::nullopt, 4096);
    // Taking 8 MiB from 4096 would go below zero. The lines must neither wrap nor become 0, which
    // would mean off; the position itself then counts as below the soft line.
    EXPECT_NE(low.soft, 0u);
    EXPECT_GT(low.soft, 4096u);
    // A known extent gives its own bottom.
    const sg::Bounds known = sg::detail::bounds_for(std::pair{pos, std::size_t{1} << 20}, pos - 100);
    // The pair holds the stack's top address and its size, so the bottom is 1 MiB below the top,
    // regardless of the position 100 bytes further down.
    EXPECT_EQ(known.bottom, pos - (1u << 20));
}

TEST(StackGuard, MainThreadBoundsComeFromItsMapping) {
    std::uintptr_t pos = sg::position();
    sg::Bounds b = sg::bounds(pos);
    ASSERT_NE(b.soft, 0u);  // the test runner's stack limit is finite
    EXPECT_LT(b.bottom, pos);
    EXPECT_EQ(b.soft - b.bottom, 256u * 1024);
}

TEST(StackGuard, NestedLoweringRestoresEachLevel) {
    std::uintptr_t pos = sg::position();
    sg::Bounds outer = sg::bounds(pos);
    ASSERT_NE(outer.soft, 0u);
    sg::Bounds inner_seen, between;
    // The inner bounds leave through captures, as this callable's own result of 0 isn't used.
    sg::lowered([&] {
        inner_seen = sg::lowered([] { return sg::bounds(sg::position()); });
        // Read after the inner section has ended but inside the outer one. The lines must still be
        // lowered here, which a plain reset to the normal lines would break.
        between = sg::bounds(sg::position());
        return 0;
    });
    // Lowering twice gives the same lines as lowering once; the distances don't add up.
    EXPECT_EQ(inner_seen.soft - outer.bottom, 96u * 1024);
    EXPECT_EQ(inner_seen.hard - outer.bottom, 64u * 1024);
    EXPECT_EQ(between.soft, inner_seen.soft);
    EXPECT_EQ(between.hard, inner_seen.hard);
    sg::Bounds after = sg::bounds(pos);
    EXPECT_EQ(after.soft, outer.soft);
    EXPECT_EQ(after.hard, outer.hard);
}

// The first overflow is logged at once, and the next 19 fall within 3 seconds and are only
// counted. The call at 10 seconds logs again and reports those 19.
TEST(StackGuard, OverflowLinesAreRateLimitedPerKind) {
    pennon::testing::LogLines log("pennon_core::stack_guard");
    pennon_platform::ManualClock clock;
    // Lines already captured, such as one from setting up the guard, are counted here and dropped
    // before the comparison.
    auto count_before = log.lines().size();
    for (int i = 0; i < 20; ++i) {
        sg::log_avm1_overflow();
        clock.advance(std::chrono::milliseconds(150));
    }
    // The loop has moved the clock on by 3 seconds, so this step brings it to exactly 10 seconds
    // after the first call.
    clock.advance(std::chrono::seconds(10) - std::chrono::milliseconds(150 * 20));
    sg::log_avm1_overflow();
    // The two value-stack lines share one window.
    sg::log_value_stack_overflow(true);
    sg::log_value_stack_overflow(false);

    auto lines = log.lines();
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(count_before));
    // Two AS2 lines and one value-stack line. The second value-stack call falls into the window
    // opened by the first, and the AS2 count doesn't carry over to that kind.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              "Stack guard: an AS2 call was ended, the native stack is nearly used up "
              "(0 more like it in the last few seconds)");
    EXPECT_EQ(lines[1],
              "Stack guard: an AS2 call was ended, the native stack is nearly used up "
              "(19 more like it in the last few seconds)");
    EXPECT_EQ(lines[2],
              "Stack guard: an AS3 call was ended with Error #1023, the AVM2 value stack "
              "is used up (0 more like it in the last few seconds)");
}

}  // namespace

}  // namespace stack_guard_test
