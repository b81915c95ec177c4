#include "gc/arena.hpp"
#include "base/panic.hpp"
#include "gc/lock.hpp"
#include "gc/phase_format.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace pennon_gc::arena_test {
namespace {

// Records its own destruction, so tests see exactly which objects were freed.
struct Tracked {
    explicit Tracked(std::set<int>* freed, int id) : freed(freed), id(id) {}
    ~Tracked() { freed->insert(id); }
    std::set<int>* freed;
    int id;
    Lock<Gc<Tracked>> a;
    Lock<Gc<Tracked>> b;
    void trace(Tracer& t) const {
        t.visit(a);
        t.visit(b);
    }
};

struct Root {
    std::vector<Gc<Tracked>> slots;
    void trace(Tracer& t) const { t.visit(slots); }
};

struct Fixture : ::testing::Test {
    std::set<int> freed;
    Arena<Root> arena{[](Mutation&) { return Root{}; }};
    Gc<Tracked> make(Mutation& mc, int id) { return mc.alloc<Tracked>(&freed, id); }
};

using ArenaTest = Fixture;

TEST_F(ArenaTest, UnreachableCyclesAreFreedReachableOnesKept) {
    arena.mutate([&](Mutation& mc, Root& root) {
        // 1 <-> 2 kept from the root; 3 -> 4 -> 5 -> 3 and a self-loop 6 unreachable.
        auto n1 = make(mc, 1), n2 = make(mc, 2), n3 = make(mc, 3), n4 = make(mc, 4), n5 = make(mc, 5), n6 = make(mc, 6);
        n1.write(mc).a.set(n2);
        n2.write(mc).a.set(n1);
        n3.write(mc).a.set(n4);
        n4.write(mc).a.set(n5);
        n5.write(mc).a.set(n3);
        n6.write(mc).a.set(n6);
        n5.write(mc).b.set(n1);  // garbage may point into live data
        root.slots.push_back(n1);
    });
    arena.collect_all();
    EXPECT_EQ(freed, (std::set<int>{3, 4, 5, 6}));
    EXPECT_EQ(arena.live_objects(), 2u);
    arena.mutate([&](Mutation&, Root& root) { root.slots.clear(); });
    arena.collect_all();
    EXPECT_EQ(freed.size(), 6u);
    EXPECT_EQ(arena.live_objects(), 0u);
    EXPECT_EQ(arena.allocation_debt(), 0.0);
}

// Marking passes over a handle to an object marked already; each shape
// reaches some objects many times (shared, cyclic, self-linked) and leaves
// others out. Each object must be marked once, and exactly the unreachable
// ones freed, as the shape's own reachability says.
TEST(Marking, EachReachableObjectIsMarkedOnceHoweverOftenItIsReached) {
    struct Shape {
        const char* name;
        int nodes;
        std::vector<std::pair<int, int>> a_links, b_links;  // from -> to
        std::vector<int> from_root;
    };
    const std::vector<Shape> shapes = {
        {"star on one hub", 6, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}, {{1, 0}, {2, 0}}, {1, 2, 3, 4, 1}},
        {"chain with a back link each", 6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, {{1, 0}, {2, 1}, {3, 2}, {4, 3}}, {0}},
        {"diamond", 5, {{0, 1}, {1, 3}, {2, 3}}, {{0, 2}, {3, 3}}, {0, 0}},
        {"self links and an unreachable cycle", 6, {{0, 0}, {2, 3}, {3, 2}}, {{0, 1}, {1, 1}, {4, 0}}, {0}},
        {"nothing from the root", 3, {{0, 1}, {1, 2}, {2, 0}}, {}, {}},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        std::set<int> reachable;
        std::vector<int> todo = shape.from_root;
        while (!todo.empty()) {
            const int n = todo.back();
            todo.pop_back();
            if (!reachable.insert(n).second) continue;
            for (const auto& links : {shape.a_links, shape.b_links})
                for (const auto& [from, to] : links)
                    if (from == n) todo.push_back(to);
        }
        std::set<int> freed;
        Arena<Root> arena([](Mutation&) { return Root{}; });
        arena.mutate([&](Mutation& mc, Root& root) {
            std::vector<Gc<Tracked>> made;
            for (int i = 0; i < shape.nodes; ++i) made.push_back(mc.alloc<Tracked>(&freed, i));
            for (const auto& [from, to] : shape.a_links) made[from].write(mc).a.set(made[to]);
            for (const auto& [from, to] : shape.b_links) made[from].write(mc).b.set(made[to]);
            for (int n : shape.from_root) root.slots.push_back(made[n]);
        });
        const std::uint64_t before = arena.core().marked_count();
        arena.mark_all();
        EXPECT_EQ(arena.core().marked_count() - before, reachable.size());
        arena.collect_all();
        std::set<int> unreachable;
        for (int i = 0; i < shape.nodes; ++i)
            if (!reachable.count(i)) unreachable.insert(i);
        EXPECT_EQ(freed, unreachable);
        EXPECT_EQ(arena.live_objects(), reachable.size());
    }
}

TEST_F(ArenaTest, PhaseNamesPrintExactly) {
    EXPECT_EQ(fmt::format("{}", CollectionPhase::Sleeping), "Sleeping");
    EXPECT_EQ(fmt::format("{}", CollectionPhase::Marking), "Marking");
    EXPECT_EQ(fmt::format("{}", CollectionPhase::Marked), "Marked");
    EXPECT_EQ(fmt::format("{}", CollectionPhase::Sweeping), "Sweeping");
}

// Builds a chain of n objects from the root.
void build_chain(Fixture& f, int n) {
    f.arena.mutate([&](Mutation& mc, Root& root) {
        Gc<Tracked> prev = f.make(mc, 0);
        root.slots.push_back(prev);
        for (int i = 1; i < n; ++i) {
            auto cur = f.make(mc, i);
            prev.write(mc).a.set(cur);
            prev = cur;
        }
    });
}

TEST_F(ArenaTest, StepsStopAtEachStoppingPointAndNeverWalkTheWholeHeap) {
    build_chain(*this, 2000);
    EXPECT_EQ(arena.phase(), CollectionPhase::Sleeping);
    // A small step starts a cycle and does only a little of it.
    auto out = arena.collect_step(256);
    EXPECT_FALSE(out.stopped);
    EXPECT_EQ(arena.phase(), CollectionPhase::Marking);
    EXPECT_LT(out.work, 256 + 200);

    int steps = 1;
    while (!arena.collect_step(256, StopAt::Marked).stopped) ++steps;
    EXPECT_GT(steps, 20);
    EXPECT_EQ(arena.phase(), CollectionPhase::Marked);
    // Stopping at Marked again does nothing.
    EXPECT_TRUE(arena.collect_step(256, StopAt::Marked).stopped);
    EXPECT_EQ(arena.phase(), CollectionPhase::Marked);

    EXPECT_TRUE(arena.collect_step(1e9, StopAt::SweepBegun).stopped);
    EXPECT_EQ(arena.phase(), CollectionPhase::Sweeping);
    arena.collect_step(64, StopAt::Swept);
    EXPECT_EQ(arena.phase(), CollectionPhase::Sweeping);
    EXPECT_TRUE(arena.collect_step(1e9, StopAt::Swept).stopped);
    EXPECT_EQ(arena.phase(), CollectionPhase::Sleeping);
    EXPECT_TRUE(freed.empty());
    EXPECT_EQ(arena.cycles_finished(), 1u);
}

TEST_F(ArenaTest, DebtGrowsWithAllocationAndIsPaidByCollectDebt) {
    EXPECT_EQ(arena.allocation_debt(), 0.0);
    Pacing pacing;
    pacing.min_wake = 1024;
    arena.set_pacing(pacing);
    // Garbage: allocated and dropped at once.
    for (int round = 0; round < 50; ++round) {
        arena.mutate([&](Mutation& mc, Root&) {
            for (int i = 0; i < 100; ++i) make(mc, round * 100 + i);
        });
    }
    const double debt = arena.allocation_debt();
    EXPECT_GT(debt, 0.0);
    arena.collect_debt();
    EXPECT_EQ(arena.allocation_debt(), 0.0);
    EXPECT_GE(arena.cycles_finished(), 1u);
    EXPECT_FALSE(freed.empty());
}

// Start-up state counted as survivors paces the next allocation exactly as a
// cycle that kept the same objects would; once a cycle ran, or while one runs,
// the call changes nothing.
TEST(ArenaStartUp, CountedAsSurvivorsPacesLikeACycleThatKeptThem) {
    std::set<int> freed;
    Pacing pacing;
    pacing.min_wake = 1024;
    auto kept = [&](Mutation& mc, Root& root) {
        for (int i = 0; i < 2000; ++i) root.slots.push_back(mc.alloc<Tracked>(&freed, i));
    };
    auto garbage = [&](Mutation& mc, Root&) {
        for (int i = 0; i < 500; ++i) mc.alloc<Tracked>(&freed, 10000 + i);
    };
    Arena<Root> started([](Mutation&) { return Root{}; });
    Arena<Root> collected([](Mutation&) { return Root{}; });
    for (auto* a : {&started, &collected}) {
        a->set_pacing(pacing);
        a->mutate(kept);
        EXPECT_GT(a->allocation_debt(), 0.0);
    }
    started.mutate([](Mutation& mc, Root&) { mc.core().count_start_up_as_survivors(); });
    collected.collect_all();
    EXPECT_EQ(started.allocation_debt(), 0.0);
    EXPECT_EQ(started.cycles_finished(), 0u);
    EXPECT_EQ(started.live_bytes(), collected.live_bytes());

    // 500 more objects pass the wake point (a tenth of the 2,000 kept) in both.
    started.mutate(garbage);
    collected.mutate(garbage);
    EXPECT_GT(started.allocation_debt(), 0.0);
    EXPECT_EQ(started.allocation_debt(), collected.allocation_debt());

    // After a cycle: nothing changes.
    const double after_cycle = collected.allocation_debt();
    collected.mutate([](Mutation& mc, Root&) { mc.core().count_start_up_as_survivors(); });
    EXPECT_EQ(collected.allocation_debt(), after_cycle);

    // While the first cycle runs: nothing changes either.
    Arena<Root> running([](Mutation&) { return Root{}; });
    running.set_pacing(pacing);
    running.mutate(kept);
    running.collect_step(64, StopAt::Marked);
    ASSERT_EQ(running.phase(), CollectionPhase::Marking);
    const double owed = running.allocation_debt();
    running.mutate([](Mutation& mc, Root&) { mc.core().count_start_up_as_survivors(); });
    EXPECT_EQ(running.phase(), CollectionPhase::Marking);
    EXPECT_EQ(running.allocation_debt(), owed);
    EXPECT_TRUE(freed.empty());
}

struct Counted {
    static constexpr bool gc_leaf = true;
    std::int64_t value = 0;
};
struct Holder {
    Gc<Counted> leaf;
    void trace(Tracer& t) const { t.visit(leaf); }
};
struct Holders {
    std::vector<Gc<Holder>> slots;
    void trace(Tracer& t) const { t.visit(slots); }
};

// Marking n live objects costs their bytes once, traced objects and leaves
// alike, whatever the step size: a cycle that charged them twice asked the
// owner for twice the debt and woke late for the next one.
TEST(Pacing, MarkingCountsEachLiveByteOnce) {
    constexpr int kHolders = 1000;
    const double holder = static_cast<double>(ArenaCore::kHeaderWork + sizeof(Holder));
    const double leaf = static_cast<double>(ArenaCore::kHeaderWork + sizeof(Counted));
    const double live = kHolders * (holder + leaf);
    for (const double step : {64.0, 4096.0, 1e12}) {
        SCOPED_TRACE(step);
        Arena<Holders> arena([](Mutation&) { return Holders{}; });
        arena.mutate([&](Mutation& mc, Holders& root) {
            for (int i = 0; i < kHolders; ++i) {
                auto h = mc.alloc<Holder>();
                h.write(mc).leaf = mc.alloc<Counted>();
                root.slots.push_back(h);
            }
        });
        EXPECT_EQ(arena.live_bytes(), static_cast<std::size_t>(live));
        const double before = arena.work_done();
        while (!arena.collect_step(step, StopAt::Marked).stopped) {}
        const double marking = arena.work_done() - before;
        // The root's own visit is the only extra.
        EXPECT_GE(marking, live);
        EXPECT_LE(marking, live + 64);
    }
}

struct Big {
    static constexpr bool gc_leaf = true;
    char bytes[200];
};

// Swept blocks go back to their size class and are used again: a second
// generation of the same objects lands on the first one's addresses, and
// objects of other sizes never share a block.
TEST_F(ArenaTest, SweptBlocksAreReusedBySize) {
    if (ArenaCore::kSmallMax == 0) GTEST_SKIP() << "every object comes from malloc in this build";
    std::set<const void*> first, big;
    for (int round = 0; round < 2; ++round) {
        int id = 0;
        arena.mutate([&](Mutation& mc, Root&) {
            for (int i = 0; i < 5000; ++i) {
                auto t = make(mc, id++);
                if (round == 0) {
                    first.insert(t.get());
                } else {
                    EXPECT_TRUE(first.count(t.get())) << "a fresh block while freed ones wait";
                }
                big.insert(mc.alloc<Big>().get());
            }
        });
        arena.collect_all();
        EXPECT_EQ(arena.live_objects(), 0u);
    }
    for (const void* p : big) EXPECT_FALSE(first.count(p));
}

// Holds a block of the arena's storage, given back by its destructor.
struct StorageOwner {
    static constexpr bool gc_leaf = true;
    StorageOwner(ArenaCore& core, std::size_t bytes) : core(core), bytes(bytes), block(core.allocate_storage(bytes)) {}
    ~StorageOwner() { core.release_storage(block, bytes); }
    ArenaCore& core;
    std::size_t bytes;
    void* block;
};
struct Kilo {
    static constexpr bool gc_leaf = true;
    char bytes[1000];
};

// Storage blocks and objects up to 1 KiB share the size classes: a block
// freed by a swept owner is taken again by the next block of its size, never
// by one of another size or by an object.
TEST_F(ArenaTest, StorageBlocksComeBackThroughTheSweep) {
    if (ArenaCore::kSmallMax == 0) GTEST_SKIP() << "every block comes from malloc in this build";
    std::set<const void*> blocks, others;
    for (int round = 0; round < 2; ++round) {
        arena.mutate([&](Mutation& mc, Root&) {
            for (int i = 0; i < 500; ++i) {
                const void* b = mc.alloc<StorageOwner>(mc.core(), 784)->block;
                if (round == 0) blocks.insert(b);
                else EXPECT_TRUE(blocks.count(b)) << "a fresh block while freed ones wait";
                others.insert(mc.alloc<StorageOwner>(mc.core(), 400)->block);
                others.insert(mc.alloc<Kilo>().get());
            }
        });
        arena.collect_all();
        EXPECT_EQ(arena.live_objects(), 0u);
    }
    for (const void* p : others) EXPECT_FALSE(blocks.count(p));
}

// Owns storage outside the arena and says how much.
struct Blob {
    static constexpr bool gc_leaf = true;
    std::vector<char> data;
    explicit Blob(std::size_t n) : data(n) {}
    std::size_t gc_external_bytes() const noexcept { return data.capacity(); }
};

struct BlobRoot {
    std::vector<Gc<Blob>> kept;
    void trace(Tracer& t) const { t.visit(kept); }
};

// Outside memory counts as allocation when the object is made and when it
// grows, and leaves the accounting when it shrinks or the object is swept.
TEST(ExternalMemory, GrowthIsDebtAndSweepingGivesItBack) {
    Arena<BlobRoot> arena([](Mutation&) { return BlobRoot{}; });
    constexpr std::size_t kMiB = 1 << 20;
    arena.mutate([&](Mutation& mc, BlobRoot& root) {
        root.kept.push_back(mc.alloc<Blob>(kMiB));
        mc.alloc<Blob>(2 * kMiB);  // garbage
    });
    EXPECT_EQ(arena.external_bytes(), 3 * kMiB);
    // 3 MiB past the 64 KiB wake point, at the default pace of 4.
    EXPECT_GT(arena.allocation_debt(), 4.0 * (3 * kMiB - 64 * 1024));

    arena.mutate([&](Mutation& mc, BlobRoot& root) {
        Blob& b = root.kept[0].write(mc);
        const std::size_t before = b.gc_external_bytes();
        b.data.resize(4 * kMiB);
        mc.external_changed(before, b.gc_external_bytes());
    });
    EXPECT_GE(arena.external_bytes(), 6 * kMiB);
    arena.collect_all();
    EXPECT_EQ(arena.external_bytes(),
              arena.mutate([](Mutation&, BlobRoot& root) { return root.kept[0]->gc_external_bytes(); }));

    arena.mutate([&](Mutation& mc, BlobRoot& root) {
        Blob& b = root.kept[0].write(mc);
        const std::size_t before = b.gc_external_bytes();
        std::vector<char>(16).swap(b.data);
        mc.external_changed(before, b.gc_external_bytes());
    });
    EXPECT_EQ(arena.external_bytes(), 16u);
    arena.mutate([](Mutation&, BlobRoot& root) { root.kept.clear(); });
    arena.collect_all();
    EXPECT_EQ(arena.external_bytes(), 0u);
}

TEST_F(ArenaTest, ArtificialDebtStartsWorkAndLoweringItLimitsAStep) {
    build_chain(*this, 500);
    arena.collect_all();
    EXPECT_EQ(arena.allocation_debt(), 0.0);
    arena.add_artificial_debt(1024);
    EXPECT_EQ(arena.allocation_debt(), 1024.0);
    arena.collect_debt(StopAt::Swept);
    EXPECT_EQ(arena.allocation_debt(), 0.0);
    EXPECT_NE(arena.phase(), CollectionPhase::Sleeping);

    // Lowering the artificial debt to leave 64 units limits the work of a call.
    arena.add_artificial_debt(100000);
    const double debt = arena.allocation_debt();
    arena.sub_artificial_debt(debt - 64);
    EXPECT_EQ(arena.allocation_debt(), 64.0);
    arena.collect_debt(StopAt::Swept);
    arena.add_artificial_debt(debt - 64);
    EXPECT_GT(arena.allocation_debt(), debt - 64 - 200);
    EXPECT_LE(arena.allocation_debt(), debt - 64);
}

TEST_F(ArenaTest, WriteBarrierKeepsAnObjectMovedBehindTheMarkingFront) {
    // root -> holder (traced first) ; root -> chain of 300 -> child.
    // While marking is under way the child is moved from the end of the
    // untraced chain to the already-traced holder and the old link is cut.
    Gc<Tracked> unused;
    arena.mutate([&](Mutation& mc, Root& root) {
        auto holder = make(mc, 1000);
        root.slots.push_back(holder);
        Gc<Tracked> prev = make(mc, 0);
        root.slots.push_back(prev);
        for (int i = 1; i < 300; ++i) {
            auto cur = make(mc, i);
            prev.write(mc).a.set(cur);
            prev = cur;
        }
        prev.write(mc).a.set(make(mc, 5000));
    });
    arena.collect_step(200);  // root, holder and the head of the chain are traced
    ASSERT_EQ(arena.phase(), CollectionPhase::Marking);
    arena.mutate([&](Mutation& mc, Root& root) {
        Gc<Tracked> cur = root.slots[1];
        while (cur->a.get()->a.get()) cur = cur->a.get();
        Gc<Tracked> child = cur->a.get();
        ASSERT_EQ(child->id, 5000);
        root.slots[0].write(mc).b.set(child);
        cur.write(mc).a.set(nullptr);
    });
    arena.finish_cycle();
    EXPECT_EQ(freed.count(5000), 0u);
    arena.mutate_const([&](Mutation&, const Root& root) { EXPECT_EQ(root.slots[0]->b.get()->id, 5000); });
    arena.collect_all();
    EXPECT_TRUE(freed.empty());
}

// A container that counts how often it is traced.
struct Shelf {
    explicit Shelf(int* traces) : traces(traces) {}
    int* traces;
    std::vector<Gc<Tracked>> items;
    void trace(Tracer& t) const {
        ++*traces;
        t.visit(items);
    }
};

struct ShelfRoot {
    Gc<Shelf> shelf;
    Gc<Tracked> chain;
    // The shelf last, so that it is taken first from the gray stack.
    void trace(Tracer& t) const {
        t.visit(chain);
        t.visit(shelf);
    }
};

// Elements stored with write_storing while marking is under way: into a shelf
// already traced (so only the stored element is marked) or not yet traced;
// the element fresh, or moved from the untraced end of a chain whose link to
// it is cut. None is lost, and the shelf is traced once however many stores.
TEST(StoreBarrier, ElementsStoredDuringMarkingAreKeptAndTheShelfTracedOnce) {
    struct Case {
        const char* name;
        bool shelf_traced_first;
        bool moved;
    };
    const Case cases[] = {
        {"fresh into a traced shelf", true, false},
        {"moved into a traced shelf", true, true},
        {"fresh into an untraced shelf", false, false},
        {"moved into an untraced shelf", false, true},
    };
    constexpr int stores = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::set<int> freed;
        int traces = 0;
        Arena<ShelfRoot> arena([&](Mutation& mc) {
            ShelfRoot root{mc.alloc<Shelf>(&traces), {}};
            for (int i = 0; i < 1000; ++i) root.shelf.write(mc).items.push_back(mc.alloc<Tracked>(&freed, i));
            // A chain of 300, then the elements to be moved (ids from 10000).
            Gc<Tracked> prev = root.chain = mc.alloc<Tracked>(&freed, 5000);
            for (int i = 1; i < 300 + stores; ++i) {
                auto cur = mc.alloc<Tracked>(&freed, i < 300 ? 5000 + i : 10000 + i - 300);
                prev.write(mc).a.set(cur);
                prev = cur;
            }
            return root;
        });
        // Marking begun; the shelf traced, or still waiting on the gray stack.
        arena.collect_step(1);
        for (int steps = 0; c.shelf_traced_first && traces == 0 && steps < 10000; ++steps) arena.collect_step(16);
        ASSERT_EQ(arena.phase(), CollectionPhase::Marking);
        ASSERT_EQ(traces, c.shelf_traced_first ? 1 : 0);
        for (int k = 0; k < stores; ++k) {
            arena.mutate([&](Mutation& mc, ShelfRoot& root) {
                Gc<Tracked> item;
                if (c.moved) {
                    // The chain's last element, its link cut.
                    Gc<Tracked> cur = root.chain;
                    while (cur->a.get()->a.get()) cur = cur->a.get();
                    item = cur->a.get();
                    ASSERT_FALSE(mc.is_marked(item));
                    cur.write(mc).a.set(nullptr);
                } else {
                    item = mc.alloc<Tracked>(&freed, 20000 + k);
                }
                root.shelf.write_storing(mc, item).items.push_back(item);
            });
            // Marking goes on between the stores into a traced shelf.
            if (c.shelf_traced_first) arena.collect_step(8);
        }
        arena.finish_cycle();
        EXPECT_TRUE(freed.empty()) << freed.size() << " freed, the first " << *freed.begin();
        EXPECT_EQ(traces, 1);
        arena.mutate_const(
            [&](Mutation&, const ShelfRoot& root) { EXPECT_EQ(root.shelf->items.size(), 1000u + stores); });
        arena.collect_all();
        EXPECT_TRUE(freed.empty());
    }
}

TEST_F(ArenaTest, RootChangesDuringMarkingAreTraced) {
    build_chain(*this, 100);
    arena.collect_step(64);
    ASSERT_EQ(arena.phase(), CollectionPhase::Marking);
    arena.mutate([&](Mutation& mc, Root& root) { root.slots.push_back(make(mc, 777)); });
    arena.finish_cycle();
    EXPECT_EQ(freed.count(777), 0u);
}

// The root is traced again only when the marking front has run dry: an object
// that was in the root for a while during marking but left it before then is
// freed by this cycle, not carried to the next.
TEST_F(ArenaTest, ObjectsDroppedFromTheRootDuringMarkingDieInThatCycle) {
    build_chain(*this, 2000);
    arena.collect_step(256);
    ASSERT_EQ(arena.phase(), CollectionPhase::Marking);
    arena.mutate([&](Mutation& mc, Root& root) { root.slots.push_back(make(mc, 5000)); });
    arena.collect_step(256);
    ASSERT_EQ(arena.phase(), CollectionPhase::Marking);
    arena.mutate([&](Mutation&, Root& root) { root.slots.pop_back(); });
    arena.finish_cycle();
    EXPECT_EQ(freed, (std::set<int>{5000}));
    EXPECT_EQ(arena.live_objects(), 2000u);
}

TEST_F(ArenaTest, ObjectsAllocatedWhileSweepingSurviveTheSweep) {
    build_chain(*this, 1000);
    arena.mutate([&](Mutation& mc, Root&) { make(mc, 9999); });  // garbage
    arena.collect_step(1e9, StopAt::SweepBegun);
    ASSERT_EQ(arena.phase(), CollectionPhase::Sweeping);
    arena.mutate([&](Mutation& mc, Root& root) { root.slots.push_back(make(mc, 4242)); });
    arena.finish_cycle();
    EXPECT_EQ(freed, (std::set<int>{9999}));
    arena.mutate([&](Mutation&, Root& root) { root.slots.pop_back(); });
    arena.collect_all();
    EXPECT_EQ(freed, (std::set<int>{9999, 4242}));
}

TEST_F(ArenaTest, GarbageMadeDuringACycleGoesInTheNextFullCollection) {
    build_chain(*this, 50);
    arena.mark_all();
    ASSERT_EQ(arena.phase(), CollectionPhase::Marked);
    arena.mutate([&](Mutation&, Root& root) { root.slots.clear(); });
    // collect_all finishes the running cycle and runs a fresh one.
    arena.collect_all();
    EXPECT_EQ(freed.size(), 50u);
}

// An arena object that is itself a standard container keeps what it holds,
// as the same container would as a member.
TEST(ArenaContainers, ContainerObjectsTraceTheirElements) {
    struct Root {
        Gc<std::vector<Gc<Tracked>>> list;
        Gc<std::pair<int, std::optional<Gc<Tracked>>>> pair;
        void trace(Tracer& t) const {
            t.visit(list);
            t.visit(pair);
        }
    };
    std::set<int> freed;
    Arena<Root> arena([](Mutation& mc) { return Root{mc.alloc<std::vector<Gc<Tracked>>>(), {}}; });
    arena.mutate([&](Mutation& mc, Root& root) {
        std::vector<Gc<Tracked>> items{mc.alloc<Tracked>(&freed, 1), mc.alloc<Tracked>(&freed, 2)};
        root.list = mc.alloc<std::vector<Gc<Tracked>>>(std::move(items));
        root.pair = mc.alloc<std::pair<int, std::optional<Gc<Tracked>>>>(7, mc.alloc<Tracked>(&freed, 3));
        (void)mc.alloc<Tracked>(&freed, 4);
    });
    arena.collect_all();
    EXPECT_EQ(freed, (std::set<int>{4}));
    arena.mutate([&](Mutation&, Root& root) {
        ASSERT_EQ(root.list->size(), 2u);
        EXPECT_EQ((*root.list)[1]->id, 2);
        EXPECT_EQ((*root.pair->second)->id, 3);
    });
}

TEST_F(ArenaTest, ReentryIsABug) {
    EXPECT_THROW(arena.mutate([&](Mutation&, Root&) { arena.collect_all(); }), pennon::Panic);
    EXPECT_THROW(arena.mutate([&](Mutation&, Root&) { arena.mutate([](Mutation&, Root&) {}); }), pennon::Panic);
    // The arena is usable afterwards.
    arena.mutate([&](Mutation& mc, Root& root) { root.slots.push_back(make(mc, 1)); });
    arena.collect_all();
    EXPECT_TRUE(freed.empty());
}

TEST_F(ArenaTest, SweepingBeforeMarkingFinishedIsABug) {
    build_chain(*this, 100);
    arena.collect_step(32);
    EXPECT_THROW(arena.begin_sweep(), pennon::Panic);
}

TEST(RefLock, ChangingBorrowWhileBorrowedIsABug) {
    RefLock<std::vector<int>> cell;
    {
        auto r = cell.borrow();
        auto r2 = cell.borrow();
        EXPECT_THROW(cell.borrow_mut(), pennon::Panic);
    }
    {
        auto w = cell.borrow_mut();
        w->push_back(1);
        EXPECT_THROW(cell.borrow(), pennon::Panic);
    }
    EXPECT_EQ(cell.borrow()->size(), 1u);
}

struct EmptyRoot {
    void trace(Tracer&) const {}
};
struct Leaf {
    static constexpr bool gc_leaf = true;
    int v;
};

TEST(Handles, IdentityComparisonAndHashing) {
    using R = EmptyRoot;
    Arena<R> arena;
    arena.mutate([](Mutation& mc, R&) {
        auto a = mc.alloc<Leaf>(Leaf{1});
        auto b = mc.alloc<Leaf>(Leaf{1});
        Gc<Leaf> a2 = a;
        EXPECT_TRUE(Gc<Leaf>::ptr_eq(a, a2));
        EXPECT_FALSE(Gc<Leaf>::ptr_eq(a, b));
        EXPECT_EQ(std::hash<Gc<Leaf>>{}(a), std::hash<Gc<Leaf>>{}(a2));
        EXPECT_TRUE(GcWeak<Leaf>::ptr_eq(a.downgrade(), a2.downgrade()));
        EXPECT_EQ(a.erase(), a2.erase());
        EXPECT_TRUE(Gc<Leaf>::ptr_eq(Gc<Leaf>::from_ptr(a.get()), a));
    });
}

struct Shape {
    int kind = 0;
    Gc<Leaf> tag;
    void trace(Tracer& t) const { t.visit(tag); }
};
struct Circle : Shape {
    Gc<Leaf> radius;
    void trace(Tracer& t) const {
        Shape::trace(t);
        t.visit(radius);
    }
};
struct ShapeRoot {
    Gc<Shape> shape;
    void trace(Tracer& t) const { t.visit(shape); }
};

TEST(Handles, BaseHandleOfADerivedObjectTracesAsTheDerivedType) {
    Arena<ShapeRoot> arena;
    arena.mutate([](Mutation& mc, ShapeRoot& root) {
        auto c = mc.alloc<Circle>();
        c.write(mc).kind = 1;
        c.write(mc).tag = mc.alloc<Leaf>(Leaf{1});
        c.write(mc).radius = mc.alloc<Leaf>(Leaf{5});
        root.shape = c;
        EXPECT_TRUE(Gc<Shape>::ptr_eq(root.shape, c));
    });
    arena.collect_all();
    EXPECT_EQ(arena.live_objects(), 3u);  // the radius is reached through the object's own type
    arena.mutate([](Mutation&, ShapeRoot& root) {
        auto c = root.shape.erase().downcast_unchecked<Circle>();
        EXPECT_EQ(c->radius->v, 5);
    });
}

TEST(Hash, Fnv1aOverTheEightAddressBytes) {
    // Eight zero bytes under the published offset basis and prime.
    EXPECT_EQ(fnv1a_address(nullptr), 0xa8c7f832281a39c5ull);
}

}  // namespace
}  // namespace pennon_gc::arena_test
