// Random object graphs changed through the write barrier while the collector
// runs in tiny steps, checked against a model of the graph kept by the test:
// no reachable object may ever be freed, and a full collection frees every
// unreachable one.
#include "gc/arena.hpp"
#include "gc/ephemeron.hpp"
#include "gc/phase_format.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <random>
#include <vector>

namespace pennon_gc::stress_test {
namespace {

constexpr std::uint64_t kAlive = 0xa11ce5a11ce5a11cull;
constexpr std::uint64_t kFreed = 0xdeadbeefdeadbeefull;

// What the destructors report, kept outside the nodes so that asking whether an object was freed
// does not read that object's memory. The flags are indexed by node id.
struct Registry {
    std::vector<char> freed;
    int double_frees = 0;
};

struct Node {
    Node(Registry* reg, std::uint32_t id) : reg(reg), id(id) {}
    // A destructor that finds the canary already changed is running on an object destroyed before.
    // It only counts this, and check() later turns the count into a test failure.
    ~Node() {
        if (canary != kAlive) ++reg->double_frees;
        canary = kFreed;
        reg->freed[id] = 1;
    }
    std::uint64_t canary = kAlive;
    Registry* reg;
    std::uint32_t id;
    std::vector<Gc<Node>> edges;
    GcWeak<Node> weak;
    void trace(Tracer& t) const {
        t.visit(edges);
        t.visit(weak);
    }
};

constexpr int kSlots = 8;
struct Root {
    std::array<Gc<Node>, kSlots> slots;
    EphemeronTable<Node, Gc<Node>> table;
    void trace(Tracer& t) const {
        t.visit(slots);
        t.visit(table);
    }
};

class Model {
public:
    explicit Model(std::uint32_t seed) : rng_(seed) {
        // When settle() returns true the round has marked more, and a key that looks dead now may
        // yet be reached from it. Dead entries are therefore removed only in a round where
        // settle() has nothing left to do.
        arena_.set_finalizer([](Finalization& fc, Root& root) {
            if (root.table.settle(fc)) return;
            root.table.remove_dead(fc);
        });
    }

    // Each round makes 1 to 8 random changes, then runs 1 to 3 short pieces of collection, with a
    // check after each part. The collector can thus be left in the middle of a cycle when the next
    // changes arrive.
    void run(int rounds) {
        for (int round = 0; round < rounds; ++round) {
            arena_.mutate([&](Mutation& mc, Root& root) {
                const int ops = pick(1, 8);
                for (int i = 0; i < ops; ++i) op(mc, root);
            });
            check("after mutate");
            const int steps = pick(1, 3);
            for (int s = 0; s < steps; ++s) {
                static constexpr StopAt kStops[] = {StopAt::Marked, StopAt::SweepBegun, StopAt::Swept, StopAt::Never};
                const StopAt stop = kStops[pick(0, 3)];
                if (pick(0, 9) == 0) {
                    arena_.add_artificial_debt(pick(1, 400));
                    arena_.collect_debt(stop);
                } else {
                    arena_.collect_step(pick(1, 300), stop);
                }
                check("after step");
                // An ASSERT macro leaves only the function it stands in, so a failure inside
                // check() comes back here as a normal return. Going on would follow handles to
                // objects that may be gone.
                if (::testing::Test::HasFailure()) return;
            }
            if (round % 500 == 499) full_check();
            if (::testing::Test::HasFailure()) return;
        }
        full_check();
        if (getenv("GC_STRESS_STATS"))
            fmt::print("objects {} cycles {} revived {}\n", edges_.size(), arena_.cycles_finished(), revived_);
    }

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    // Walks the model alone, not the heap, so a mistake of the collector cannot hide itself here.
    // A table entry leads from a reached key to its value and never makes its own key reachable.
    // Each id is returned once.
    std::vector<std::uint32_t> reachable() const {
        std::vector<char> seen(edges_.size(), 0);
        std::vector<std::uint32_t> out;
        for (auto s : slots_) {
            if (s >= 0 && !seen[s]) {
                seen[s] = 1;
                out.push_back(static_cast<std::uint32_t>(s));
            }
        }
        // Edges, then ephemerons whose key was reached, until nothing changes.
        std::size_t i = 0;
        // i is kept between rounds, so the edges of an object are walked once. Take a slot holding
        // 3 and table entries 1 -> 2 and 3 -> 1: the first walk of the table passes key 1 before
        // it is seen and adds only 1, the second adds 2, the third adds nothing, and the result is
        // 3, 1, 2.
        for (;;) {
            for (; i < out.size(); ++i) {
                for (auto c : edges_[out[i]]) {
                    if (!seen[c]) {
                        seen[c] = 1;
                        out.push_back(c);
                    }
                }
            }
            for (const auto& [k, v] : table_) {
                if (seen[k] && !seen[v]) {
                    seen[v] = 1;
                    out.push_back(v);
                }
            }
            if (i == out.size()) return out;
        }
    }

    void check(const char* when) {
        ASSERT_EQ(reg_.double_frees, 0) << when;
        for (auto id : reachable()) {
            // The flag is tested before the handle is followed, because the memory of a freed
            // object may no longer hold a node.
            ASSERT_FALSE(reg_.freed[id]) << "reachable object " << id << " was freed " << when << " in phase "
                                         << fmt::format("{}", arena_.phase());
            const Node& n = *handles_[id];
            ASSERT_EQ(n.canary, kAlive);
            ASSERT_EQ(n.id, id);
            ASSERT_EQ(n.edges.size(), edges_[id].size());
        }
    }

    void full_check() {
        arena_.collect_all();
        const auto live = reachable();
        std::vector<char> is_live(edges_.size(), 0);
        for (auto id : live) is_live[id] = 1;
        // The comparison works in both directions: a live id that was freed is a lost object, a
        // dead id that was not is a leak.
        for (std::size_t id = 0; id < edges_.size(); ++id)
            ASSERT_EQ(reg_.freed[id], !is_live[id]) << "object " << id << " after a full collection";
        EXPECT_EQ(arena_.live_objects(), live.size());
        // Entries of dead keys are gone from the table.
        for (auto it = table_.begin(); it != table_.end();) {
            // The model keeps entries of dead keys up to this point, while the arena's table may
            // have dropped them in an earlier cycle. reachable() passes over them, but the sizes
            // compared next would differ.
            it = is_live[it->first] ? std::next(it) : table_.erase(it);
        }
        arena_.mutate_const([&](Mutation&, const Root& root) { EXPECT_EQ(root.table.size(), table_.size()); });
        EXPECT_EQ(reg_.double_frees, 0);
    }

    // A reachable object, or -1 when there is none.
    int any_live(const std::vector<std::uint32_t>& live) {
        if (live.empty()) return -1;
        return static_cast<int>(live[pick(0, static_cast<int>(live.size()) - 1)]);
    }

    void link(Mutation& mc, Root& root, const std::vector<std::uint32_t>& live, std::uint32_t target) {
        const int from = any_live(live);
        // With nothing reachable there is no holder for an edge, so a root slot is the only
        // choice. Overwriting a slot may cut off what it held before.
        if (from < 0 || pick(0, 3) == 0) {
            const int s = pick(0, kSlots - 1);
            root.slots[s] = handles_[target];
            slots_[s] = static_cast<int>(target);
        } else {
            handles_[from].write(mc).edges.push_back(handles_[target]);
            edges_[from].push_back(target);
        }
    }

    void op(Mutation& mc, Root& root) {
        // Taken before the change, so the holders and keys picked below are all reachable ones.
        // Cases that share a body, such as 0 and 1, come up twice as often as single ones.
        const auto live = reachable();
        switch (pick(0, 12)) {
            case 0:
            case 1: {  // allocate and link
                // The new id is the old size. The freed flags, edges_, weak_ and handles_ must
                // each grow by one here, so that one id indexes all four.
                const auto id = static_cast<std::uint32_t>(edges_.size());
                reg_.freed.push_back(0);
                edges_.emplace_back();
                weak_.push_back(-1);
                handles_.push_back(mc.alloc<Node>(&reg_, id));
                link(mc, root, live, id);
                break;
            }
            case 2: {  // add an edge between reachable objects
                const int a = any_live(live), b = any_live(live);
                if (a < 0) break;
                handles_[a].write(mc).edges.push_back(handles_[b]);
                edges_[a].push_back(b);
                break;
            }
            case 3:
            case 4: {  // cut an edge
                const int a = any_live(live);
                if (a < 0 || edges_[a].empty()) break;
                const int k = pick(0, static_cast<int>(edges_[a].size()) - 1);
                auto& e = handles_[a].write(mc).edges;
                e.erase(e.begin() + k);
                edges_[a].erase(edges_[a].begin() + k);
                break;
            }
            case 5: {  // change a root slot
                const int s = pick(0, kSlots - 1);
                const int a = pick(0, 2) == 0 ? -1 : any_live(live);
                root.slots[s] = a < 0 ? Gc<Node>() : handles_[a];
                slots_[s] = a;
                break;
            }
            case 6: {  // move a child from one holder to another
                const int a = any_live(live), b = any_live(live);
                if (a < 0 || edges_[a].empty()) break;
                // A copy, not a reference, because a and b may be the same object and push_back
                // could then move the storage. In that case edges {5} become {5, 5} and then {5}
                // again.
                const auto c = edges_[a].back();
                handles_[b].write(mc).edges.push_back(handles_[c]);
                edges_[b].push_back(c);
                handles_[a].write(mc).edges.pop_back();
                edges_[a].pop_back();
                break;
            }
            case 7: {  // point a weak handle somewhere
                const int a = any_live(live), b = any_live(live);
                if (a < 0) break;
                handles_[a].write(mc).weak = handles_[b].downgrade();
                weak_[a] = b;
                break;
            }
            case 8:
            case 9: {  // upgrade a weak handle; keep what it gives
                const int a = any_live(live);
                if (a < 0 || weak_[a] < 0) break;
                const auto t = static_cast<std::uint32_t>(weak_[a]);
                // Whether an unreachable target can still be upgraded depends on how far the cycle
                // has got, so only a reachable one is required to succeed. A handle that is given
                // must name an intact object in either case.
                Gc<Node> g = handles_[a]->weak.upgrade(mc);
                bool target_live = false;
                for (auto id : live) target_live |= id == t;
                if (!g) {
                    ASSERT_FALSE(target_live) << "weak handle to reachable object " << t << " failed";
                    break;
                }
                ASSERT_FALSE(reg_.freed[t]);
                ASSERT_EQ(g->id, t);
                ASSERT_EQ(g->canary, kAlive);
                if (!target_live) {  // brought back from the edge
                    // Once linked, all that the object reaches counts as reachable again, so the
                    // next check() requires that none of it was freed.
                    link(mc, root, live, t);
                    ++revived_;
                }
                break;
            }
            case 10:
            case 11: {  // an ephemeron entry: live key, live or new value
                const int k = any_live(live);
                if (k < 0) break;
                int v = any_live(live);
                if (pick(0, 1) == 0) {
                    // The new value gets neither an edge nor a slot, so the table entry alone has
                    // to keep it alive.
                    v = static_cast<int>(edges_.size());
                    reg_.freed.push_back(0);
                    edges_.emplace_back();
                    weak_.push_back(-1);
                    handles_.push_back(mc.alloc<Node>(&reg_, static_cast<std::uint32_t>(v)));
                }
                root.table.insert(mc, handles_[k], handles_[v]);
                table_[static_cast<std::uint32_t>(k)] = static_cast<std::uint32_t>(v);
                break;
            }
            case 12: {  // look an entry up, sometimes dropping it
                const int k = any_live(live);
                if (k < 0) break;
                const auto it = table_.find(static_cast<std::uint32_t>(k));
                const Gc<Node>* got = root.table.get(handles_[k]);
                // As k is reachable, the arena must hold its entry exactly when the model does.
                // The equality also means that it is valid below wherever got is not null.
                ASSERT_EQ(got != nullptr, it != table_.end());
                if (!got) break;
                ASSERT_EQ((*got)->id, it->second);
                if (pick(0, 1) == 0) {
                    root.table.remove(handles_[k]);
                    table_.erase(it);
                }
                break;
            }
        }
    }

    std::mt19937 rng_;
    // Declared before arena_ and so destroyed after it: a node destroyed along with the arena
    // still writes to the registry.
    Registry reg_;
    Arena<Root> arena_{[](Mutation&) { return Root{}; }};
    // The model: edges and weak targets by id, root slots (-1 = empty).
    std::vector<std::vector<std::uint32_t>> edges_;
    std::vector<int> weak_;
    std::map<std::uint32_t, std::uint32_t> table_;  // ephemeron key -> value
    std::array<int, kSlots> slots_{-1, -1, -1, -1, -1, -1, -1, -1};
    std::vector<Gc<Node>> handles_;  // only followed for reachable ids
    int revived_ = 0;
};

TEST(Stress, RandomGraphsUnderTinyStepsKeepEveryReachableObject) {
    for (std::uint32_t seed : {1u, 2u, 77u, 1234u}) {
        SCOPED_TRACE(seed);
        Model model(seed);
        model.run(1500);
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace pennon_gc::stress_test
