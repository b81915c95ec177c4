// Collections at a mutator's safe point inside mutate: what the root and the
// extra state reach stays, the rest goes, whatever phase the arena was in.
#include "base/panic.hpp"
#include "gc/arena.hpp"
#include "gc/lock.hpp"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace pennon_gc::safe_point_test {
namespace {

struct Tracked {
    Tracked(std::set<int>* freed, int id) : freed(freed), id(id) {}
    ~Tracked() { freed->insert(id); }
    std::set<int>* freed;
    int id;
    Lock<Gc<Tracked>> next;
    void trace(Tracer& t) const { t.visit(next); }
};

struct Root {
    std::vector<Gc<Tracked>> slots;
    void trace(Tracer& t) const { t.visit(slots); }
};

// Handles a mutator holds outside the root (a machine's stack of values).
struct Held {
    std::vector<Gc<Tracked>> values;
    static void trace(void* self, Tracer& t) { t.visit(static_cast<Held*>(self)->values); }
};

// Leaves the arena sleeping, marking half-way or sweeping half-way before the
// safe point.
enum class Before { Sleeping, Marking, Sweeping };

TEST(SafePoint, KeepsWhatTheRootAndTheHeldStateReach) {
    for (const Before before : {Before::Sleeping, Before::Marking, Before::Sweeping}) {
        SCOPED_TRACE(static_cast<int>(before));
        std::set<int> freed;
        Arena<Root> arena([](Mutation&) { return Root{}; });
        // Old objects: 100 kept by the root, 101 garbage, enough of them
        // that a step leaves work undone.
        arena.mutate([&](Mutation& mc, Root& root) {
            root.slots.push_back(mc.alloc<Tracked>(&freed, 100));
            for (int i = 0; i < 2000; ++i) mc.alloc<Tracked>(&freed, 101);
        });
        if (before == Before::Marking) arena.collect_step(64);
        if (before == Before::Sweeping) {
            arena.mark_all();
            arena.begin_sweep();
            arena.collect_step(64);
        }
        Held held;
        arena.mutate([&](Mutation& mc, Root& root) {
            // Written without barriers: a held value, a chain from it, a new
            // object the root took, and garbage.
            auto a = mc.alloc<Tracked>(&freed, 1);
            a.write(mc).next.set(mc.alloc<Tracked>(&freed, 2));
            held.values.push_back(a);
            root.slots.push_back(mc.alloc<Tracked>(&freed, 3));
            mc.alloc<Tracked>(&freed, 4);
            // A sweep under way finishes first; the next point runs a whole cycle.
            mc.core().collect_at_safe_point(&held, Held::trace);
            mc.core().collect_at_safe_point(&held, Held::trace);
            EXPECT_EQ(mc.core().phase(), CollectionPhase::Sleeping);
            EXPECT_FALSE(freed.count(1) || freed.count(2) || freed.count(3) || freed.count(100));
            EXPECT_TRUE(freed.count(4));
            EXPECT_TRUE(freed.count(101));
            // What the held state drops goes at the next point.
            held.values.clear();
            mc.core().collect_at_safe_point(&held, Held::trace);
            EXPECT_TRUE(freed.count(1) && freed.count(2));
            EXPECT_EQ(root.slots[1]->id, 3);
        });
        // Outside a safe point the extra state is no root.
        arena.collect_all();
        EXPECT_EQ(arena.live_objects(), 2u);
    }
}

// Objects made up to a given one stay (native frames of the mutator may
// hold them), with what they link to since; those made after it go unless
// reached. The kept object may be garbage itself, and the arena marking.
TEST(SafePoint, KeepsWhatWasMadeUpToTheGivenObject) {
    for (const Before before : {Before::Sleeping, Before::Marking}) {
        SCOPED_TRACE(static_cast<int>(before));
        std::set<int> freed;
        Arena<Root> arena([](Mutation&) { return Root{}; });
        // A chain the root holds, long enough that a step leaves marking under way.
        arena.mutate([&](Mutation& mc, Root& root) {
            root.slots.push_back(mc.alloc<Tracked>(&freed, 200));
            Gc<Tracked> last = root.slots.back();
            for (int i = 0; i < 2000; ++i) {
                auto next = mc.alloc<Tracked>(&freed, 200);
                last.write(mc).next.set(next);
                last = next;
            }
        });
        if (before == Before::Marking) {
            arena.collect_step(64);
            ASSERT_EQ(arena.core().phase(), CollectionPhase::Marking);
        }
        Held held;
        arena.mutate([&](Mutation& mc, Root&) {
            // 201: older garbage; 202: the newest object when the run began.
            auto older = mc.alloc<Tracked>(&freed, 201);
            mc.alloc<Tracked>(&freed, 202);
            const GcHeader* from = mc.core().newest();
            // Made in the run: linked from an old object, and garbage.
            older.write(mc).next.set(mc.alloc<Tracked>(&freed, 3));
            mc.alloc<Tracked>(&freed, 4);
            mc.core().collect_at_safe_point(&held, Held::trace, from);
            mc.core().collect_at_safe_point(&held, Held::trace, from);
            EXPECT_FALSE(freed.count(200) || freed.count(201) || freed.count(202) || freed.count(3));
            EXPECT_TRUE(freed.count(4));
            EXPECT_EQ(older->next.get()->id, 3);
        });
        arena.collect_all();
        EXPECT_EQ(arena.live_objects(), 2001u);
    }
}

TEST(SafePoint, OnlyInsideMutate) {
    Arena<Root> arena([](Mutation&) { return Root{}; });
    Held held;
    EXPECT_THROW(arena.core().collect_at_safe_point(&held, Held::trace), pennon::Panic);
}

}  // namespace
}  // namespace pennon_gc::safe_point_test
