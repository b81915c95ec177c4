#include "core/frame/orphans.hpp"

#include <gtest/gtest.h>

#include "core/frame/gc_paced_arena.hpp"
#include "gc/arena.hpp"

namespace pennon_core::orphans_test {
namespace {

// A display object as the orphan rules read it.
struct Clip {
    pennon_gc::Gc<Clip> parent;
    bool by_script = true;
    bool kept_timeline = false;
    int frames = 0;
    void trace(pennon_gc::Tracer& t) const { t.visit(parent); }
};

struct Root {
    std::vector<pennon_gc::Gc<Clip>> held;  // what scripts keep
    OrphanManager orphans;
    void trace(pennon_gc::Tracer& t) const {
        t.visit(held);
        t.visit(orphans);
    }
};

struct Hooks : OrphanHooks {
    static const Clip& clip(pennon_gc::GcErased o) { return *static_cast<const Clip*>(o.payload()); }
    bool has_parent(pennon_gc::GcErased o) override { return static_cast<bool>(clip(o).parent); }
    bool created_by_script(pennon_gc::GcErased o) override { return clip(o).by_script; }
    bool kept_timeline_clip(pennon_gc::GcErased o) override { return clip(o).kept_timeline; }
};

auto settle = [](pennon_gc::Finalization& fc, Root& root) { root.orphans.forget_dead(fc); };

// Runs one frame's walk: every valid orphan gets a frame.
void frame(pennon_gc::Arena<Root>& arena, bool cleanup) {
    Hooks hooks;
    arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
        root.orphans.for_each_valid(
            mc, hooks, [&](pennon_gc::GcErased o, OrphanKind) { ++o.downcast_unchecked<Clip>().write(mc).frames; });
        if (cleanup) root.orphans.cleanup_dead_orphans(mc, hooks);
    });
}

TEST(Orphans, CleanUpKeepsScriptClipsAndDropsTheRest) {
    pennon_gc::Arena<Root> arena([](pennon_gc::Mutation&) { return Root{}; });
    arena.mutate([](pennon_gc::Mutation& mc, Root& root) {
        auto a = mc.alloc<Clip>();                             // made by script, never added
        auto b = mc.alloc<Clip>(Clip{nullptr, false, false});  // removed by the timeline
        auto c = mc.alloc<Clip>(Clip{nullptr, false, true});   // timeline clip under construction
        auto d = mc.alloc<Clip>();                             // re-parented
        for (auto g : {a, b, c, d}) {
            root.held.push_back(g);
            EXPECT_TRUE(root.orphans.add(g.erase(), OrphanKind::MovieClip));
        }
        EXPECT_FALSE(root.orphans.add(a.erase(), OrphanKind::MovieClip));  // once only
        d.write(mc).parent = a;
    });
    frame(arena, true);
    arena.mutate([](pennon_gc::Mutation& mc, Root& root) {
        EXPECT_EQ(root.held[0]->frames, 1);
        EXPECT_EQ(root.held[1]->frames, 1);  // its frame scripts ran in the frame it was removed
        EXPECT_EQ(root.held[3]->frames, 0);  // skipped: it has a parent
        EXPECT_EQ(root.orphans.size(), 2u);
        EXPECT_FALSE(root.orphans.contains(root.held[1].erase()));
        // Orphaned again later: it enters again.
        EXPECT_TRUE(root.orphans.add(root.held[1].erase(), OrphanKind::MovieClip));
    });
}

// Walks before a clean-up pass over an orphan that found its parent without
// asking it again; one that loses its parent again is walked at its old
// place, whichever way the list hears of it.
TEST(Orphans, AWalkAsksAPlacedOrphanOnceUntilAListedObjectLosesItsParent) {
    enum class Between { Nothing, OrphanedAgain, StateLetGo, OtherJoins };
    struct Case {
        const char* name;
        Between between;
        std::vector<int> second_walk;  // the clips walked, by number
        int asked_of_b;                // has_parent questions about b in both walks
    };
    const Case cases[] = {
        {"stays placed", Between::Nothing, {0, 2}, 1},
        {"orphaned again: joins again", Between::OrphanedAgain, {0, 1, 2}, 2},
        {"a state let go", Between::StateLetGo, {0, 1, 2}, 2},
        {"another clip joins", Between::OtherJoins, {0, 2, 3}, 1},
    };
    struct Counting : Hooks {
        const void* watched = nullptr;
        int asked = 0;
        bool has_parent(pennon_gc::GcErased o) override {
            if (o.header() == watched) ++asked;
            return Hooks::has_parent(o);
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pennon_gc::Arena<Root> arena([](pennon_gc::Mutation&) { return Root{}; });
        Counting hooks;
        auto walk = [&] {
            std::vector<int> seen;
            arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
                root.orphans.for_each_valid(mc, hooks, [&](pennon_gc::GcErased o, OrphanKind) {
                    for (std::size_t i = 0; i < root.held.size(); ++i)
                        if (root.held[i].erase() == o) seen.push_back(static_cast<int>(i));
                });
            });
            return seen;
        };
        arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
            for (int i = 0; i < 4; ++i) root.held.push_back(mc.alloc<Clip>());
            for (int i = 0; i < 3; ++i) root.orphans.add(root.held[i].erase(), OrphanKind::MovieClip);
            root.held[1].write(mc).parent = root.held[0];
            hooks.watched = root.held[1].erase().header();
        });
        EXPECT_EQ(walk(), (std::vector<int>{0, 2}));
        arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
            switch (c.between) {
                case Between::Nothing: break;
                case Between::OrphanedAgain:
                    root.held[1].write(mc).parent = nullptr;
                    EXPECT_FALSE(root.orphans.add(root.held[1].erase(), OrphanKind::MovieClip));
                    break;
                case Between::StateLetGo:
                    root.held[1].write(mc).parent = nullptr;
                    root.orphans.note_parent_lost();
                    break;
                case Between::OtherJoins: root.orphans.add(root.held[3].erase(), OrphanKind::MovieClip); break;
            }
        });
        EXPECT_EQ(walk(), c.second_walk);
        EXPECT_EQ(hooks.asked, c.asked_of_b);
    }
}

TEST(Orphans, WalkersKeepTheirSnapshot) {
    pennon_gc::Arena<Root> arena([](pennon_gc::Mutation&) { return Root{}; });
    Hooks hooks;
    arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
        auto a = mc.alloc<Clip>();
        root.held.push_back(a);
        root.orphans.add(a.erase(), OrphanKind::MovieClip);
        int visited = 0;
        root.orphans.for_each_valid(mc, hooks, [&](pennon_gc::GcErased, OrphanKind) {
            ++visited;
            auto b = mc.alloc<Clip>();  // orphaned during the walk: waits for the next
            root.held.push_back(b);
            root.orphans.add(b.erase(), OrphanKind::MovieClip);
        });
        EXPECT_EQ(visited, 1);
        EXPECT_EQ(root.orphans.size(), 2u);
    });
}

// An orphan that dies while no clean-up runs (an ActionScript 1/2 root runs
// none) leaves the index in the collection that frees it, so a new clip made
// later, at the same address or not, enters the list and gets its frames.
TEST(Orphans, ADeadOrphanLeavesTheIndexWhenItIsCollected) {
    pennon_platform::ManualClock clock;
    pennon_gc::Arena<Root> arena([](pennon_gc::Mutation&) { return Root{}; });
    arena.set_finalizer(settle);
    ArenaPacing<Root, decltype(settle)> paced(arena, settle);
    const void* old_address = nullptr;
    arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
        auto a = mc.alloc<Clip>();
        old_address = a.get();
        root.orphans.add(a.erase(), OrphanKind::MovieClip);  // not held: dies
    });
    paced.collect_all();
    arena.mutate([](pennon_gc::Mutation&, Root& root) { EXPECT_EQ(root.orphans.size(), 0u); });
    paced.collect_all();  // the dead object's block is free now
    bool same = false;
    arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
        auto b = mc.alloc<Clip>();
        same = b.get() == old_address;
        root.held.push_back(b);
        EXPECT_TRUE(root.orphans.add(b.erase(), OrphanKind::MovieClip));
    });
    frame(arena, false);
    arena.mutate([](pennon_gc::Mutation&, Root& root) { EXPECT_EQ(root.held[0]->frames, 1); });
    ::testing::Test::RecordProperty("reused_address", same ? "yes" : "no");
}

}  // namespace
}  // namespace pennon_core::orphans_test
