// The value stack: where frames may end for each kind of caller, the errors
// of a full stack, and the slots a frame starts with.
#include <gtest/gtest.h>

#include <vector>

#include "base/panic.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/stack.hpp"

namespace stack_test {

using namespace pennon_core::avm2;

namespace {

// record is a plain function with nowhere to keep state, so its calls are collected in this
// global. A test must clear it before each case.
std::vector<bool> g_logged;
void record(bool catchable) { g_logged.push_back(catchable); }

enum class Caller { Movie, Builtin, Native };

// Both bytecode callers ask for zero registers; they differ only in the last argument, which says
// whether the code is builtin.
Result<FrameWindow> place(Stack& s, Caller c, uint32_t slots) {
    if (c == Caller::Native) return s.place_native_frame(slots);
    return s.place_bytecode_frame(slots, 0, c == Caller::Builtin);
}

// Fills the stack up to `length` with one frame.
FrameWindow fill_to(Stack& s, uint32_t length) {
    // The last room is opened so that one frame may pass the ordinary limits, and it closes on
    // return while the frame stays. The result ends at `length` only if the stack was empty. The
    // caller releases the frame.
    LastRoom room(s);
    auto f = s.get_frame_in_last_room(length);
    EXPECT_TRUE(f);
    return *f;
}

TEST(ValueStack, FrameEndsByCallerAndLastRoom) {
    struct Case {
        Caller caller;
        bool last_room;
        uint32_t end;
        bool placed;
    };
    // Each limit is tried at its exact value and one past it. An open last room gives movie code
    // nothing, but moves the end for builtin and native frames from kBuiltinFrameLimit to
    // kValueStackCapacity.
    const Case cases[] = {
        {Caller::Movie, false, kMovieFrameLimit, true},
        {Caller::Movie, false, kMovieFrameLimit + 1, false},
        {Caller::Movie, true, kMovieFrameLimit + 1, false},
        {Caller::Builtin, false, kMovieFrameLimit + 1, true},
        {Caller::Builtin, false, kBuiltinFrameLimit, true},
        {Caller::Builtin, false, kBuiltinFrameLimit + 1, false},
        {Caller::Builtin, true, kBuiltinFrameLimit + 1, true},
        {Caller::Builtin, true, kValueStackCapacity, true},
        {Caller::Builtin, true, kValueStackCapacity + 1, false},
        {Caller::Native, false, kBuiltinFrameLimit, true},
        {Caller::Native, false, kBuiltinFrameLimit + 1, false},
        {Caller::Native, true, kValueStackCapacity, true},
        {Caller::Native, true, kValueStackCapacity + 1, false},
    };
    set_error_message_table(&error_message_text);
    for (const Case& c : cases) {
        Stack s;
        const FrameWindow base = fill_to(s, 1000);
        // Optional, so that an opened room lasts until the end of the iteration, past the
        // placement under test.
        std::optional<LastRoom> room;
        if (c.last_room) room.emplace(s);
        // With 1000 slots already taken, asking for end - 1000 makes the frame finish exactly at
        // `end`. The limits therefore apply to where a frame ends, not to its size.
        auto f = place(s, c.caller, c.end - 1000);
        EXPECT_EQ(f.has_value(), c.placed) << static_cast<int>(c.caller) << " " << c.end;
        if (f) {
            EXPECT_EQ(f->first, 1000u);
            EXPECT_EQ(s.length(), c.end);
            s.release(*f);
        } else {
            EXPECT_EQ(s.length(), 1000u) << "a refused frame takes nothing";
        }
        s.release(base);
        EXPECT_EQ(s.length(), 0u);
    }
}

TEST(ValueStack, OverflowIsCatchableOnlyWithRoomLeft) {
    set_error_message_table(&error_message_text);
    struct Case {
        uint32_t length;  // before the refused frame
        bool catchable;
    };
    // What counts is the room left before the refused frame: with exactly kCatchableFreeSlots free
    // the script can catch the error, with one slot fewer it becomes a host error.
    const Case cases[] = {
        {kMovieFrameLimit, true},
        {kValueStackCapacity - kCatchableFreeSlots, true},
        {kValueStackCapacity - kCatchableFreeSlots + 1, false},
        {kValueStackCapacity, false},
    };
    for (const Case& c : cases) {
        g_logged.clear();
        Stack s(&record);
        const FrameWindow base = fill_to(s, c.length);
        // A request for the whole capacity can never fit above a frame that is already there, so
        // each case is refused whatever its length.
        auto f = s.place_bytecode_frame(kValueStackCapacity, 0, true);
        ASSERT_FALSE(f);
        EXPECT_EQ(f.error().is_script(), c.catchable) << c.length;
        if (c.catchable) {
            EXPECT_EQ(f.error().error_class(), ErrorClass::StackOverflowError);
            EXPECT_EQ(f.error().text(), "StackOverflowError: Error #1023: Stack overflow occurred.");
        } else {
            EXPECT_EQ(f.error().host_text(), "The AVM2 value stack is used up");
        }
        // The callback runs once per refused frame and is told the same thing the error says.
        EXPECT_EQ(g_logged, std::vector<bool>{c.catchable});
        s.release(base);
    }
}

TEST(ValueStack, LengthOverflowIsRefused) {
    Stack s;
    const FrameWindow base = fill_to(s, 10);
    LastRoom room(s);
    // 10 + (UINT32_MAX - 5) wraps to 4 in 32 bits, an end that would look well within the limits.
    // The sum must be checked before it wraps.
    EXPECT_FALSE(s.get_frame_in_last_room(UINT32_MAX - 5));
    EXPECT_FALSE(s.place_native_frame(UINT32_MAX - 5));
    EXPECT_EQ(s.length(), 10u);
    s.release(base);
}

TEST(ValueStack, LastRoomNests) {
    Stack s;
    // With no last room open even a single slot is refused.
    EXPECT_FALSE(s.get_frame_in_last_room(1));
    {
        LastRoom outer(s);
        {
            LastRoom inner(s);
            EXPECT_TRUE(s.last_room_open());
        }
        // Leaving the inner scope must not close the room that the outer one still holds.
        EXPECT_TRUE(s.last_room_open());
    }
    EXPECT_FALSE(s.last_room_open());
}

TEST(ValueStack, FramesStartUndefinedAndOnlyRegistersAreReset) {
    Stack s;
    auto a = s.place_bytecode_frame(6, 2, false);
    ASSERT_TRUE(a);
    // Counts slots that have ever been set up, not those in use, so releasing the frame does not
    // lower it.
    EXPECT_EQ(s.initialised(), 6u);
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(s.at(i).kind(), Value::Kind::Undefined);
        s.at(i) = Value::integer(static_cast<int32_t>(i));
    }
    s.release(*a);
    // Reused slots: registers are cleared, operand slots keep their stale
    // values (never read before they are pushed).
    auto b = s.place_bytecode_frame(4, 2, false);
    ASSERT_TRUE(b);
    EXPECT_EQ(s.at(0).kind(), Value::Kind::Undefined);
    EXPECT_EQ(s.at(1).kind(), Value::Kind::Undefined);
    // 2 was written by the loop above, through the first frame.
    EXPECT_EQ(s.at(2).as_integer(), 2);
    EXPECT_EQ(s.initialised(), 6u) << "the mark only grows";
    auto c = s.place_native_frame(5);
    ASSERT_TRUE(c);
    // The frame covers slots 4 to 8, so the mark rises from 6 to 4 + 5 = 9, and slot 8, never used
    // before, must read as undefined.
    EXPECT_EQ(c->first, 4u);
    EXPECT_EQ(s.initialised(), 9u);
    EXPECT_EQ(s.at(8).kind(), Value::Kind::Undefined);
    s.release(*c);
    s.release(*b);
}

TEST(ValueStack, OutOfOrderReleaseIsABug) {
    Stack s;
    auto a = s.place_native_frame(2);
    auto b = s.place_native_frame(2);
    ASSERT_TRUE(a && b);
    // Frames are released last first. The refused release must leave the stack as it was, since
    // the two releases after it, in the right order, have to succeed.
    EXPECT_THROW(s.release(*a), pennon::Panic);
    s.release(*b);
    s.release(*a);
    // No last room was raised on this stack, so lowering it is a bug in the caller as well.
    EXPECT_THROW(s.lower_last_room(), pennon::Panic);
}

}  // namespace

}  // namespace stack_test
