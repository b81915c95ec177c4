/*
 * Links two heap objects into a ring and checks that a full collection keeps both while the root
 * reaches one of them, then frees both once it does not.
 */
#include "gc/arena.hpp"
#include "gc/dynamic_roots.hpp"
#include "gc/ephemeron.hpp"
#include "gc/lock.hpp"

#include <gtest/gtest.h>

namespace pennon_gc {
namespace {

struct Node {
    Lock<Gc<Node>> next;
    int value = 0;
    void trace(Tracer& t) const { t.visit(next); }
};

struct Root {
    Gc<Node> head;
    void trace(Tracer& t) const { t.visit(head); }
};

TEST(Arena, FreesUnreachableCycle) {
    Arena<Root> arena([](Mutation&) { return Root{}; });
    arena.mutate([](Mutation& mc, Root& root) {
        auto a = mc.alloc<Node>();
        auto b = mc.alloc<Node>();
        a.write(mc).next.set(b);
        b.write(mc).next.set(a);
        root.head = a;
    });
    arena.collect_all();
    EXPECT_EQ(arena.live_objects(), 2u);
    // Each object is still named by the other, so reference counts alone would never free them.
    arena.mutate([](Mutation&, Root& root) { root.head = nullptr; });
    arena.collect_all();
    EXPECT_EQ(arena.live_objects(), 0u);
    EXPECT_EQ(fmt::format("{}", arena.phase()), "Sleeping");
}

}  // namespace
}  // namespace pennon_gc
