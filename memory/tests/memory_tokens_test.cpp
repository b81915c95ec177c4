/*
 * Checks two tokens that settle process-wide counters when they are destroyed: RenderEnd raises
 * ENDED to its frame's number, and a scratch hold takes its bytes out of IN_FLIGHT. Braces and
 * reset() time the destructors. The counters outlive a test, so each test resets them at its start
 * and its end.
 */
#include "memory/memory_tokens.hpp"

#include "memory_test_support.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace pennon_memory::memory_tokens_test {
namespace {

TEST(RenderEnd, DroppingEndsTheFrameAtTheCountReadWhenMade) {
    test::reset_memory_state();
    memory_transient::STARTED = 5;
    alloc_admission::PUBLISHES = 9;
    {
        memory_transient::RenderEnd token;
        memory_transient::STARTED = 8;  // started later: not this frame's
        EXPECT_EQ(memory_transient::ENDED.load(), 0u);
    }
    EXPECT_EQ(memory_transient::ENDED.load(), 5u);
    EXPECT_EQ(memory_transient::ENDED_AT.load(), 9u);
    // ENDED never goes down when an older frame's token ends late.
    { memory_transient::RenderEnd older(3); }
    EXPECT_EQ(memory_transient::ENDED.load(), 5u);
    test::reset_memory_state();
}

TEST(RenderEnd, AMovedTokenEndsOnce) {
    test::reset_memory_state();
    alloc_admission::PUBLISHES = 1;
    memory_transient::RenderEnd a(4);
    memory_transient::RenderEnd b(std::move(a));
    { auto gone = std::move(a); }  // moved-from: ends nothing
    EXPECT_EQ(memory_transient::ENDED.load(), 0u);
    { auto gone = std::move(b); }
    EXPECT_EQ(memory_transient::ENDED.load(), 4u);
    test::reset_memory_state();
}

TEST(ScratchHeld, BytesStayInFlightUntilTheLastHolderGoes) {
    test::reset_memory_state();
    auto held = alloc_admission::hold_scratch(3 << 20);
    // A copy shares the one hold: the count stays at 3 MiB, not 6, and the first reset leaves it
    // there.
    auto second = held;
    EXPECT_EQ(alloc_admission::IN_FLIGHT.load(), 3u << 20);
    held.reset();
    EXPECT_EQ(alloc_admission::IN_FLIGHT.load(), 3u << 20);
    second.reset();
    EXPECT_EQ(alloc_admission::IN_FLIGHT.load(), 0u);
    // Lowering stops at 0 when someone else already took the count down.
    auto third = alloc_admission::hold_scratch(100);
    alloc_admission::IN_FLIGHT = 10;
    // The hold is 100 bytes with 10 left in the count: 10 - 100 must end at 0, not below it or
    // wrapped round.
    third.reset();
    EXPECT_EQ(alloc_admission::IN_FLIGHT.load(), 0u);
    test::reset_memory_state();
}

}  // namespace
}  // namespace pennon_memory::memory_tokens_test
