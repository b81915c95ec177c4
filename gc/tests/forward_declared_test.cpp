/*
 * Roots an arena in a Holder whose trace and helpers are compiled against a mere declaration of
 * Late, while here Late is complete. Each destroyed Late puts its id into the shared set, so the
 * first test can tell which objects a collection reclaimed. The second compares the helpers'
 * answers with those computed here.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "gc/arena.hpp"
#include "gc/tests/forward_holder.hpp"

namespace pennon_gc::forward_declared_test {

struct Late {
    Late(std::set<int>* freed, int id) : freed(freed), id(id) {}
    ~Late() { freed->insert(id); }
    std::set<int>* freed;
    int id;
    Gc<Late> next;
    void trace(Tracer& t) const { t.visit(next); }
};

namespace {

TEST(ForwardDeclared, HandlesTracedWhereTheTypeIsIncompleteKeepTheirObjects) {
    // Declared before the arena and so destroyed after it: a Late destroyed with the arena can
    // still write its id.
    std::set<int> freed;
    Arena<Holder> arena{[](Mutation&) { return Holder{}; }};
    arena.mutate([&](Mutation& mc, Holder& root) {
        root.one = mc.alloc<Late>(&freed, 1);
        // Reached through the object's own trace, which the holder never sees.
        root.one.write(mc).next = mc.alloc<Late>(&freed, 2);
        root.many.push_back(mc.alloc<Late>(&freed, 3));
        (void)mc.alloc<Late>(&freed, 4);
    });
    arena.collect_all();
    EXPECT_EQ(freed, (std::set<int>{4}));
    arena.mutate([&](Mutation&, Holder& root) {
        EXPECT_EQ(root.one->next->id, 2);
        // Object 2 hangs only from 1, so clearing this one handle releases both; 3 stays reachable
        // through many.
        root.one = nullptr;
    });
    arena.collect_all();
    EXPECT_EQ(freed, (std::set<int>{1, 2, 4}));
    EXPECT_EQ(arena.live_objects(), 1u);
}

TEST(ForwardDeclared, NullEqualityAndHashingAgreeWithTheCompleteType) {
    std::set<int> freed;
    Arena<Holder> arena{[](Mutation&) { return Holder{}; }};
    arena.mutate([&](Mutation& mc, Holder& root) {
        EXPECT_FALSE(root.one);
        EXPECT_TRUE(root.one == nullptr);
        EXPECT_FALSE(erased_one(root));
        const auto a = mc.alloc<Late>(&freed, 1);
        const auto b = mc.alloc<Late>(&freed, 2);
        root.one = a;
        root.many = {b};
        Holder other;
        other.one = a;
        EXPECT_TRUE(same_one(root, other));
        other.one = b;
        EXPECT_FALSE(same_one(root, other));
        // The helper instantiates this hash without the definition, yet both must give the same
        // value for one object.
        EXPECT_EQ(hash_of_one(root), std::hash<Gc<Late>>{}(a));
        EXPECT_EQ(erased_one(root), a.erase());
        EXPECT_EQ(erased_one(root).downcast_unchecked<Late>()->id, 1);
        EXPECT_TRUE(holds(root, b));
        EXPECT_FALSE(holds(root, a));
    });
}

}  // namespace
}  // namespace pennon_gc::forward_declared_test
