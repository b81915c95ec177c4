// The call stack: nesting, the start of a run, and release on every exit.
#include <gtest/gtest.h>

#include "arena_fixture.hpp"
#include "base/panic.hpp"
#include "core/avm2/call_stack.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/stack.hpp"

using namespace pennon_core::avm2;

namespace {

struct CallStackTest : avm2_test::ArenaTest {};

// A call in the shape the entry points take: frame first, then the entry,
// both released on every exit, also when the body fails.
Result<int> call(Stack& values, CallStack& calls, std::span<const Method> chain, std::vector<bool>& starts,
                 size_t fail_at) {
    auto frame = values.place_native_frame(3);
    if (!frame) return fail(std::move(frame.error()));
    CallStackEntry entry(calls, chain[0]);
    starts.push_back(entry.starts_run());
    Result<int> r = 1;
    if (chain.size() == fail_at + 1 && fail_at != SIZE_MAX)
        r = fail(Error::host("body failed"));
    else if (chain.size() > 1) {
        r = call(values, calls, chain.subspan(1), starts, fail_at);
        if (r) ++*r;
    }
    EXPECT_EQ(calls.methods().back(), chain[0]);
    values.release(*frame);
    return r;
}

TEST_F(CallStackTest, NestedCallsMarkOneRunAndLeaveNothing) {
    arena.mutate([&](pennon_gc::Mutation& mc, avm2_test::Root&) {
        std::vector<Method> chain;
        for (uint32_t i = 0; i < 5; ++i) {
            MethodData d;
            d.index = i;
            chain.push_back(Method::make(mc, std::move(d)));
        }
        Stack values;
        CallStack calls;
        for (size_t fail_at : {SIZE_MAX, size_t{2}}) {
            std::vector<bool> starts;
            const Result<int> r = call(values, calls, chain, starts, fail_at);
            EXPECT_EQ(r.has_value(), fail_at == SIZE_MAX);
            if (r) EXPECT_EQ(*r, 5);
            ASSERT_FALSE(starts.empty());
            EXPECT_TRUE(starts[0]) << "a push on an empty stack starts a run";
            for (size_t i = 1; i < starts.size(); ++i) EXPECT_FALSE(starts[i]);
            EXPECT_TRUE(calls.empty());
            EXPECT_EQ(values.length(), 0u);
        }
    });
}

TEST(CallStack, PopWhenEmptyIsABug) {
    CallStack calls;
    EXPECT_THROW(calls.pop(), pennon::Panic);
}

}  // namespace
