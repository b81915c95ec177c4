/*
 * Drives arenas through full, stepped and hand-run collections and checks when objects held by
 * weak handles, ephemeron entries or dynamic roots are kept or destroyed. Each object adds its id
 * to an outside set as it is destroyed, and the tests read the collector's decisions from that
 * set. The graph is changed inside mutate() and collection is driven between those calls, which
 * lets a test make a change at a chosen phase. An ephemeron table also needs a finalizer that
 * settles it before the sweep; without one the collection panics.
 */
#include "base/panic.hpp"
#include "gc/arena.hpp"
#include "gc/dynamic_roots.hpp"
#include "gc/ephemeron.hpp"
#include "gc/lock.hpp"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace pennon_gc::weak_test {
namespace {

struct Obj {
    Obj(std::set<int>* freed, int id) : freed(freed), id(id) {}
    ~Obj() { freed->insert(id); }
    std::set<int>* freed;
    int id;
    Lock<Gc<Obj>> ref;
    Lock<GcWeak<Obj>> weak;
    void trace(Tracer& t) const {
        t.visit(ref);
        t.visit(weak);
    }
};

struct Root {
    std::vector<Gc<Obj>> strong;
    std::vector<GcWeak<Obj>> weak;
    EphemeronTable<Obj, Gc<Obj>> table;
    DynamicRootSet roots;
    void trace(Tracer& t) const {
        t.visit(strong);
        t.visit(weak);
        t.visit(table);
        t.visit(roots);
    }
};

// The set comes before the arena, so it is destroyed later and can still take the ids of objects
// that die with the arena.
struct WeakTest : ::testing::Test {
    std::set<int> freed;
    Arena<Root> arena{[](Mutation&) { return Root{}; }};
    int settle_rounds = 0;
    std::vector<int> removed_values;
    Gc<Obj> make(Mutation& mc, int id) { return mc.alloc<Obj>(&freed, id); }
    // The finalizer may run several times in one collection. While settle() reports progress it
    // returns early, so that marking can go on from the new values. Only a round without progress
    // drops the dead entries, noting each value while it can still be read.
    void install_settling() {
        arena.set_finalizer([this](Finalization& fc, Root& root) {
            ++settle_rounds;
            if (root.table.settle(fc)) return;
            root.table.remove_dead(fc, [&](auto&& e) { removed_values.push_back(e.value->id); });
        });
    }
};

TEST_F(WeakTest, WeakHandleUpgradesWhileAliveAndDiesWithItsTarget) {
    arena.mutate([&](Mutation& mc, Root& root) {
        auto a = make(mc, 1);
        root.strong.push_back(a);
        root.weak.push_back(a.downgrade());
        root.weak.push_back(make(mc, 2).downgrade());
    });
    arena.collect_all();
    EXPECT_EQ(freed, (std::set<int>{2}));
    arena.mutate([&](Mutation& mc, Root& root) {
        EXPECT_EQ(root.weak[0].upgrade(mc)->id, 1);
        EXPECT_FALSE(root.weak[1].upgrade(mc));
        root.strong.clear();
    });
    arena.collect_all();
    EXPECT_EQ(freed, (std::set<int>{1, 2}));
    arena.mutate([&](Mutation& mc, Root& root) {
        EXPECT_FALSE(root.weak[0].upgrade(mc));
        // The dead targets keep their identity while weak handles name them.
        EXPECT_FALSE(GcWeak<Obj>::ptr_eq(root.weak[0], root.weak[1]));
    });
    // This count leaves out the headers kept for weak handles. live_bytes() includes them, so it
    // reaches zero only after the handles are gone and another collection has run.
    EXPECT_EQ(arena.live_objects(), 0u);
    // Once the weak handles go, so do the headers they kept.
    arena.mutate([&](Mutation&, Root& root) { root.weak.clear(); });
    arena.collect_all();
    EXPECT_EQ(arena.allocation_debt(), 0.0);
    EXPECT_EQ(arena.live_bytes(), 0u);
}

TEST_F(WeakTest, UpgradeFailsForAnObjectTheRunningSweepWillFree) {
    arena.mutate([&](Mutation& mc, Root& root) {
        root.strong.push_back(make(mc, 1));
        root.weak.push_back(root.strong[0].downgrade());
    });
    arena.mark_all();
    arena.mutate([&](Mutation&, Root& root) { root.strong.clear(); });
    // Marked before the link was cut: survives this cycle.
    arena.collect_step(1e9, StopAt::SweepBegun);
    // The mark made before the cut keeps object 1 through this sweep, so the upgrade succeeds
    // although the last strong link is gone.
    arena.mutate([&](Mutation& mc, Root& root) { EXPECT_TRUE(root.weak[0].upgrade(mc)); });
    arena.finish_cycle();
    // The next cycle finds no strong path. Stopping when the sweep has just begun leaves the
    // object in memory but condemned, and a successful upgrade would hand out a handle to
    // something about to be freed.
    arena.collect_step(1e9, StopAt::SweepBegun);
    ASSERT_EQ(arena.phase(), CollectionPhase::Sweeping);
    EXPECT_TRUE(freed.empty());  // not swept yet
    arena.mutate([&](Mutation& mc, Root& root) { EXPECT_FALSE(root.weak[0].upgrade(mc)); });
    arena.finish_cycle();
    EXPECT_EQ(freed, (std::set<int>{1}));
}

TEST_F(WeakTest, WeakTargetStoredBackDuringMarkingIsKept) {
    arena.mutate([&](Mutation& mc, Root& root) {
        auto holder = make(mc, 1);
        root.strong.push_back(holder);
        holder.write(mc).weak.set(make(mc, 2).downgrade());
        // A chain so that marking takes several steps.
        Gc<Obj> prev = holder;
        for (int i = 10; i < 200; ++i) {
            auto next = make(mc, i);
            prev.write(mc).ref.set(next);
            prev = next;
        }
    });
    arena.collect_step(100);
    ASSERT_EQ(arena.phase(), CollectionPhase::Marking);
    arena.mutate([&](Mutation& mc, Root& root) {
        auto target = root.strong[0]->weak.get().upgrade(mc);
        ASSERT_TRUE(target);
        // Object 2 now hangs from a holder that marking will not visit again by itself, so the
        // write has to make it known. replace() also cuts the only link to object 10, so the chain
        // from 10 to 199 must go.
        root.strong[0].write(mc).ref.replace(target);  // the holder was traced already
    });
    arena.collect_all();
    EXPECT_EQ(freed.count(2), 0u);
    EXPECT_EQ(freed.count(10), 1u);
}

TEST_F(WeakTest, EphemeronValueLivesExactlyAsLongAsItsKey) {
    install_settling();
    arena.mutate([&](Mutation& mc, Root& root) {
        auto key = make(mc, 1);
        root.strong.push_back(key);
        root.table.insert(mc, key, make(mc, 101));
        // A value that refers back to its own key keeps nothing alive.
        auto lone_key = make(mc, 2);
        auto lone_value = make(mc, 102);
        // Key 2 is reached only from value 102, and value 102 only through the entry of key 2. If
        // values were traced whatever the state of their keys, the two would keep each other for
        // ever.
        lone_value.write(mc).ref.set(lone_key);
        root.table.insert(mc, lone_key, lone_value);
    });
    arena.collect_all();
    EXPECT_EQ(freed, (std::set<int>{2, 102}));
    EXPECT_EQ(removed_values, (std::vector<int>{102}));
    arena.mutate([&](Mutation&, Root& root) {
        ASSERT_EQ(root.table.size(), 1u);
        EXPECT_EQ((*root.table.get(root.strong[0]))->id, 101);
        root.strong.clear();
    });
    arena.collect_all();
    EXPECT_EQ(freed, (std::set<int>{1, 2, 101, 102}));
    arena.mutate([&](Mutation&, Root& root) { EXPECT_TRUE(root.table.empty()); });
}

TEST_F(WeakTest, EphemeronChainsSettleOverSeveralRounds) {
    install_settling();
    // key1 is live; its value reaches key2, whose value reaches key3.
    arena.mutate([&](Mutation& mc, Root& root) {
        auto k1 = make(mc, 1), k2 = make(mc, 2), k3 = make(mc, 3);
        auto v1 = make(mc, 11), v2 = make(mc, 12), v3 = make(mc, 13);
        v1.write(mc).ref.set(k2);
        v2.write(mc).ref.set(k3);
        root.table.insert(mc, k3, v3);
        root.table.insert(mc, k2, v2);
        root.table.insert(mc, k1, v1);
        root.strong.push_back(k1);
    });
    arena.collect_all();
    EXPECT_TRUE(freed.empty());
    // Key 1 lets 11 be marked, which reaches key 2; that lets 12 be marked, which reaches key 3
    // and so 13. Each link waits for marking to run on from the one before, hence at least three
    // calls of the finalizer.
    EXPECT_GE(settle_rounds, 3);
    arena.mutate([&](Mutation&, Root& root) { root.strong.clear(); });
    arena.collect_all();
    EXPECT_EQ(freed, (std::set<int>{1, 2, 3, 11, 12, 13}));
}

struct Leaf {
    static constexpr bool gc_leaf = true;
    Leaf(std::set<int>* f, int i) : freed(f), id(i) {}
    ~Leaf() { freed->insert(id); }
    std::set<int>* freed;
    int id;
};
struct LeafRoot {
    std::vector<Gc<Leaf>> strong;
    EphemeronTable<Leaf, Gc<Leaf>> table;
    void trace(Tracer& t) const {
        t.visit(strong);
        t.visit(table);
    }
};

// Keys without handles of their own: marking one in the finalisation window
// leaves the gray stack empty, yet its entry still has to be settled.
TEST(WeakLeafKeys, EphemeronChainsThroughLeafKeysSettle) {
    std::set<int> freed;
    Arena<LeafRoot> arena([](Mutation&) { return LeafRoot{}; });
    arena.set_finalizer([](Finalization& fc, LeafRoot& root) {
        if (root.table.settle(fc)) return;
        root.table.remove_dead(fc);
    });
    // key 0 is live; the value of key i is key i + 1 (a chain longer than
    // the table's walk order can settle in one pass).
    constexpr int n = 64;
    arena.mutate([&](Mutation& mc, LeafRoot& root) {
        std::vector<Gc<Leaf>> keys;
        // With n = 64 this makes 65 objects, 0 to 64. Object 64 is a value but never a key, so the
        // table has 64 entries and the last collection destroys 65 objects.
        for (int i = 0; i <= n; ++i) keys.push_back(mc.alloc<Leaf>(&freed, i));
        for (int i = 0; i < n; ++i) root.table.insert(mc, keys[i], keys[i + 1]);
        root.strong.push_back(keys[0]);
    });
    arena.collect_all();
    EXPECT_TRUE(freed.empty());
    arena.mutate([&](Mutation&, LeafRoot& root) {
        EXPECT_EQ(root.table.size(), std::size_t{n});
        root.strong.clear();
    });
    arena.collect_all();
    EXPECT_EQ(freed.size(), std::size_t{n + 1});
}

TEST_F(WeakTest, EphemeronInsertedDuringMarkingIsSettled) {
    install_settling();
    arena.mutate([&](Mutation& mc, Root& root) {
        Gc<Obj> prev = make(mc, 0);
        root.strong.push_back(prev);
        for (int i = 1; i < 200; ++i) {
            auto next = make(mc, i);
            prev.write(mc).ref.set(next);
            prev = next;
        }
    });
    arena.collect_step(100);
    arena.mutate([&](Mutation& mc, Root& root) {
        // Object 0 is held by the root but 500 by this entry alone, so the cycle already under way
        // must settle the new entry or lose the value. Key 600 has no holder, and its value is
        // required to be gone only after the full collection.
        root.table.insert(mc, root.strong[0], make(mc, 500));
        root.table.insert(mc, make(mc, 600), make(mc, 601));
    });
    arena.finish_cycle();
    EXPECT_EQ(freed.count(500), 0u);
    arena.collect_all();
    EXPECT_EQ(freed.count(500), 0u);
    EXPECT_EQ(freed.count(601), 1u);
}

TEST_F(WeakTest, SweepingWithUnsettledEphemeronTableIsABug) {
    arena.mutate([&](Mutation& mc, Root& root) {
        auto key = make(mc, 1);
        root.strong.push_back(key);
        root.table.insert(mc, key, make(mc, 2));
    });
    // No finaliser: the table's values would never be marked.
    EXPECT_THROW(arena.collect_all(), pennon::Panic);
}

TEST_F(WeakTest, FinalizationObservesAndResurrects) {
    arena.mutate([&](Mutation& mc, Root& root) {
        root.weak.push_back(make(mc, 1).downgrade());
        root.weak.push_back(make(mc, 2).downgrade());
    });
    arena.mark_all();
    std::vector<int> dying;
    // The result is false because the callback brought an object back, so there is marking left to
    // do before a sweep. The second mark_all() does it, and the empty callback after that gets
    // true.
    bool still = arena.finalize([&](Finalization& fc, Root& root) {
        // observe() reads a dying object without saving it: object 1 is observed here and still
        // destroyed at the end.
        for (auto& w : root.weak)
            if (w.is_dead(fc)) dying.push_back(fc.observe(w)->id);
        root.strong.push_back(fc.resurrect(root.weak[1]));
        // The push above was made outside mutate(), so the collector has to be told that the root
        // needs tracing again.
        fc.root_changed();
    });
    EXPECT_FALSE(still);
    EXPECT_EQ(dying, (std::vector<int>{1, 2}));
    arena.mark_all();
    EXPECT_TRUE(arena.finalize([](Finalization&, Root&) {}));
    arena.begin_sweep();
    arena.finish_cycle();
    EXPECT_EQ(freed, (std::set<int>{1}));
    arena.mutate([&](Mutation& mc, Root& root) { EXPECT_EQ(root.weak[1].upgrade(mc)->id, 2); });
}

TEST_F(WeakTest, KeyFoundDeadByFinalisationCannotComeBackThroughAWeakHandle) {
    install_settling();
    arena.mutate([&](Mutation& mc, Root& root) {
        auto key = make(mc, 1);
        root.weak.push_back(key.downgrade());
        root.table.insert(mc, key, make(mc, 2));
    });
    arena.mark_all();
    // Key 1 has only a weak handle, so there is no value to settle and its entry can be removed at
    // once. The true result says that the callback left nothing to mark.
    EXPECT_TRUE(arena.finalize([&](Finalization& fc, Root& root) { EXPECT_EQ(root.table.remove_dead(fc), 1u); }));
    // Before sweeping: the key is still in memory, but its entry is gone, so
    // handing it out again would make a live key without its value.
    arena.mutate([&](Mutation& mc, Root& root) { EXPECT_FALSE(root.weak[0].upgrade(mc)); });
    arena.finish_cycle();
    EXPECT_EQ(freed, (std::set<int>{1, 2}));
}

TEST_F(WeakTest, ObjectMadeAfterTheFinalWindowCanBeUpgraded) {
    install_settling();
    arena.mutate([&](Mutation& mc, Root& root) { root.strong.push_back(make(mc, 1)); });
    arena.mark_all();
    ASSERT_TRUE(arena.finalize([](Finalization&, Root&) {}));
    arena.mutate([&](Mutation& mc, Root& root) {
        // Made after marking has ended, so no trace has reached it. It must not be taken for a
        // dead object: the upgrade has to succeed and the sweep has to spare it.
        auto fresh = make(mc, 2);
        root.strong.push_back(fresh);
        root.weak.push_back(fresh.downgrade());
    });
    // The root is not traced again yet.
    arena.mutate([&](Mutation& mc, Root& root) { EXPECT_TRUE(root.weak[0].upgrade(mc)); });
    arena.finish_cycle();
    EXPECT_TRUE(freed.empty());
}

TEST_F(WeakTest, KeyInsertedDuringMarkingKeepsItsAddressReservedAfterItDies) {
    // Settles but never removes dead entries: the dead key must stay a
    // reserved address for as long as the entry names it.
    arena.set_finalizer([](Finalization& fc, Root& root) { root.table.settle(fc); });
    arena.mutate([&](Mutation& mc, Root& root) {
        auto key = make(mc, 1);
        root.strong.push_back(key);
        root.table.insert(mc, key, make(mc, 2));
    });
    arena.collect_step(1);  // the root and so the table are traced
    ASSERT_EQ(arena.phase(), CollectionPhase::Marking);
    arena.mutate([&](Mutation& mc, Root& root) { root.table.insert(mc, make(mc, 3), make(mc, 4)); });
    arena.finish_cycle();
    arena.collect_all();
    EXPECT_EQ(freed, (std::set<int>{3, 4}));
    const std::size_t one = sizeof(GcHeader) + sizeof(Obj);
    EXPECT_EQ(arena.live_objects(), 2u);
    // Objects 1 and 2 are alive, and the block of the destroyed key 3 still counts in full, which
    // makes three. If that block were given back, a new object could get its address and match the
    // old entry.
    EXPECT_EQ(arena.live_bytes(), 3 * one);  // key 3 is a kept header
    std::size_t removed = 0;
    arena.set_finalizer([&](Finalization& fc, Root& root) {
        if (root.table.settle(fc)) return;
        removed += root.table.remove_dead(fc);
    });
    // The first of these drops the entry, and only then can the block it reserved go, so the bytes
    // are compared after a second collection.
    arena.collect_all();
    arena.collect_all();
    EXPECT_EQ(removed, 1u);
    EXPECT_EQ(arena.live_bytes(), 2 * one);
}

TEST_F(WeakTest, DynamicRootKeepsItsObjectUntilDropped) {
    DynamicRoot<Obj> held;
    arena.mutate([&](Mutation& mc, Root& root) { held = root.roots.stash(mc, make(mc, 1)); });
    for (int i = 0; i < 3; ++i) arena.collect_all();
    EXPECT_TRUE(freed.empty());
    DynamicRoot<Obj> copy = held;
    // Either copy is enough to hold the object, so it must outlive this one and die only when copy
    // is dropped too.
    held = {};
    arena.collect_all();
    arena.mutate([&](Mutation&, Root& root) { EXPECT_EQ(root.roots.fetch(copy)->id, 1); });
    copy = {};
    arena.collect_all();
    EXPECT_EQ(freed, (std::set<int>{1}));
}

TEST_F(WeakTest, DynamicRootStashedDuringMarkingIsKept) {
    arena.mutate([&](Mutation& mc, Root& root) {
        Gc<Obj> prev = make(mc, 0);
        root.strong.push_back(prev);
        for (int i = 1; i < 100; ++i) {
            auto next = make(mc, i);
            prev.write(mc).ref.set(next);
            prev = next;
        }
    });
    arena.collect_step(50);
    DynamicRoot<Obj> held;
    // Marking has already begun, so stash() itself must see that the running cycle keeps object
    // 42.
    arena.mutate_const([&](Mutation& mc, const Root& root) {
        // Stashing needs no write access to the root.
        held = root.roots.stash(mc, make(mc, 42));
    });
    arena.finish_cycle();
    EXPECT_EQ(freed.count(42), 0u);
}

TEST_F(WeakTest, FetchingFromAnotherSetIsABug) {
    // This set is not part of the root. The root's set must refuse a handle made here instead of
    // looking it up as its own.
    DynamicRootSet other;
    DynamicRoot<Obj> held;
    arena.mutate([&](Mutation& mc, Root&) { held = other.stash(mc, make(mc, 1)); });
    arena.mutate([&](Mutation&, Root& root) { EXPECT_THROW(root.roots.fetch(held), pennon::Panic); });
}

}  // namespace
}  // namespace pennon_gc::weak_test
