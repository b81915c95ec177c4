// The arena beside the Boehm collector on the same work: building a graph of a
// million objects with random edges while collecting (incrementally, paying
// the allocation debt, for the arena), and a full mark of that graph; building
// a binary tree of two million 48-byte nodes (header included), collecting it
// whole, and making short-lived objects of which only a few stay. Figures are
// objects per second.
#include "gc/arena.hpp"

#include <benchmark/benchmark.h>
#define GC_THREADS
#include <gc/gc.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr std::size_t kObjects = 1'000'000;
constexpr std::size_t kBatch = 10'000;
constexpr int kEdges = 4;

// --- the arena ---

struct Node {
    pennon_gc::Gc<Node> edges[kEdges];
    void trace(pennon_gc::Tracer& t) const {
        for (const auto& e : edges) t.visit(e);
    }
};

struct Root {
    pennon_gc::Gc<Node> top;
    void trace(pennon_gc::Tracer& t) const { t.visit(top); }
};

using Arena = pennon_gc::Arena<Root>;

// Node i links node i-1 (so everything is reachable from the newest) and three
// random older nodes. `all` is only used while building: every node stays
// reachable through the chain, so its handles stay valid between batches.
void build_arena(Arena& arena, bool pay_debt) {
    std::mt19937_64 rng(42);
    std::vector<pennon_gc::Gc<Node>> all;
    all.reserve(kObjects);
    for (std::size_t done = 0; done < kObjects; done += kBatch) {
        arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
            for (std::size_t i = 0; i < kBatch; ++i) {
                auto n = mc.alloc<Node>();
                if (!all.empty()) {
                    Node& w = n.write(mc);
                    w.edges[0] = all.back();
                    for (int e = 1; e < kEdges; ++e) w.edges[e] = all[rng() % all.size()];
                }
                all.push_back(n);
            }
            root.top = all.back();
        });
        if (pay_debt) arena.collect_debt();
    }
}

void BM_ArenaBuildIncremental(benchmark::State& state) {
    for (auto _ : state) {
        auto arena = std::make_unique<Arena>();
        build_arena(*arena, true);
        benchmark::DoNotOptimize(arena->live_objects());
        state.counters["cycles"] = static_cast<double>(arena->cycles_finished());
        state.PauseTiming();
        arena.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kObjects));
}

void BM_ArenaFullMark(benchmark::State& state) {
    Arena arena;
    build_arena(arena, false);
    arena.collect_all();
    for (auto _ : state) {
        arena.mark_all();
        state.PauseTiming();
        arena.finish_cycle();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kObjects));
}

void BM_ArenaFullCollection(benchmark::State& state) {
    Arena arena;
    build_arena(arena, false);
    arena.collect_all();
    for (auto _ : state) arena.collect_all();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kObjects));
    state.counters["live_MiB"] = static_cast<double>(arena.live_bytes()) / (1024.0 * 1024.0);
}

// --- Boehm ---

struct BNode {
    BNode* edges[kEdges];
};
BNode* volatile g_boehm_top = nullptr;

void build_boehm() {
    std::mt19937_64 rng(42);
    // The index of all nodes lives in Boehm memory too, so that collections
    // during the build scan it; it is dropped once the graph is built.
    auto** all = static_cast<BNode**>(GC_MALLOC(kObjects * sizeof(BNode*)));
    for (std::size_t i = 0; i < kObjects; ++i) {
        auto* n = static_cast<BNode*>(GC_MALLOC(sizeof(BNode)));
        if (i > 0) {
            n->edges[0] = all[i - 1];
            for (int e = 1; e < kEdges; ++e) n->edges[e] = all[rng() % i];
        }
        all[i] = n;
    }
    g_boehm_top = all[kObjects - 1];
    // Freed outright, so that no stale copy of its address can keep it (and
    // a million more pointers to scan) alive.
    GC_FREE(all);
}

void BM_BoehmBuild(benchmark::State& state) {
    for (auto _ : state) {
        const auto before = GC_get_gc_no();
        build_boehm();
        state.counters["cycles"] = static_cast<double>(GC_get_gc_no() - before);
        state.PauseTiming();
        g_boehm_top = nullptr;
        GC_gcollect();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kObjects));
}

void BM_BoehmFullCollection(benchmark::State& state) {
    build_boehm();
    GC_gcollect();
    for (auto _ : state) GC_gcollect();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kObjects));
    state.counters["live_MiB"] = static_cast<double>(GC_get_memory_use()) / (1024.0 * 1024.0);
    g_boehm_top = nullptr;
    GC_gcollect();
}

}  // namespace

BENCHMARK(BM_ArenaBuildIncremental)->Unit(benchmark::kMillisecond)->Iterations(1);
// --- trees and short-lived objects ---

constexpr int kTreeDepth = 20;  // 2^21 - 1 nodes
constexpr std::size_t kTreeNodes = (std::size_t{1} << (kTreeDepth + 1)) - 1;

struct TreeNode {  // 32 bytes, 48 with the header
    pennon_gc::Gc<TreeNode> left, right;
    std::int64_t value = 0;
    std::int64_t pad = 0;
    void trace(pennon_gc::Tracer& t) const {
        t.visit(left);
        t.visit(right);
    }
};
static_assert(sizeof(TreeNode) == 32);

struct TreeRoot {
    pennon_gc::Gc<TreeNode> tree;
    std::vector<pennon_gc::Gc<TreeNode>> few;
    void trace(pennon_gc::Tracer& t) const {
        t.visit(tree);
        t.visit(few);
    }
};
using TreeArena = pennon_gc::Arena<TreeRoot>;

pennon_gc::Gc<TreeNode> arena_tree(pennon_gc::Mutation& mc, int depth) {
    auto n = mc.alloc<TreeNode>();
    if (depth > 0) {
        auto l = arena_tree(mc, depth - 1);
        auto r = arena_tree(mc, depth - 1);
        TreeNode& w = n.write(mc);
        w.left = l;
        w.right = r;
        w.value = depth;
    }
    return n;
}

struct BTreeNode {  // the same 48 bytes as the arena's block
    BTreeNode* left;
    BTreeNode* right;
    std::int64_t value;
    std::int64_t pad[3];
};
static_assert(sizeof(BTreeNode) == 48);
BTreeNode* volatile g_boehm_tree = nullptr;

BTreeNode* boehm_tree(int depth) {
    auto* n = static_cast<BTreeNode*>(GC_MALLOC(sizeof(BTreeNode)));
    if (depth > 0) {
        n->left = boehm_tree(depth - 1);
        n->right = boehm_tree(depth - 1);
        n->value = depth;
    }
    return n;
}

// Both sides keep their heap between trees, as a running player does: the
// previous tree is collected (untimed) before the next is built.
void BM_ArenaTreeAlloc(benchmark::State& state) {
    TreeArena arena;
    for (auto _ : state) {
        arena.mutate([&](pennon_gc::Mutation& mc, TreeRoot& root) { root.tree = arena_tree(mc, kTreeDepth); });
        benchmark::DoNotOptimize(arena.live_objects());
        state.PauseTiming();
        arena.mutate([](pennon_gc::Mutation&, TreeRoot& root) { root.tree = nullptr; });
        arena.collect_all();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kTreeNodes));
}

// A fresh arena for every tree: the cost of memory the process has not used yet.
void BM_ArenaTreeAllocFreshArena(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto arena = std::make_unique<TreeArena>();
        state.ResumeTiming();
        arena->mutate([&](pennon_gc::Mutation& mc, TreeRoot& root) { root.tree = arena_tree(mc, kTreeDepth); });
        benchmark::DoNotOptimize(arena->live_objects());
        state.PauseTiming();
        arena.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kTreeNodes));
}

void BM_BoehmTreeAlloc(benchmark::State& state) {
    for (auto _ : state) {
        g_boehm_tree = boehm_tree(kTreeDepth);
        state.PauseTiming();
        g_boehm_tree = nullptr;
        GC_gcollect();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kTreeNodes));
}

void BM_ArenaTreeFullCollection(benchmark::State& state) {
    TreeArena arena;
    arena.mutate([&](pennon_gc::Mutation& mc, TreeRoot& root) { root.tree = arena_tree(mc, kTreeDepth); });
    arena.collect_all();
    for (auto _ : state) arena.collect_all();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kTreeNodes));
}

void BM_BoehmTreeFullCollection(benchmark::State& state) {
    g_boehm_tree = boehm_tree(kTreeDepth);
    GC_gcollect();
    for (auto _ : state) GC_gcollect();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kTreeNodes));
    g_boehm_tree = nullptr;
    GC_gcollect();
}

// Ten million nodes made and dropped, one in a thousand kept (up to 64), with
// collection paying its way as it goes.
constexpr std::size_t kShortLived = 10'000'000;

void BM_ArenaShortLived(benchmark::State& state) {
    for (auto _ : state) {
        TreeArena arena;
        for (std::size_t done = 0; done < kShortLived; done += kBatch) {
            arena.mutate([&](pennon_gc::Mutation& mc, TreeRoot& root) {
                for (std::size_t i = 0; i < kBatch; ++i) {
                    auto n = mc.alloc<TreeNode>();
                    if ((done + i) % 1000 == 0) {
                        if (root.few.size() == 64) root.few.erase(root.few.begin());
                        root.few.push_back(n);
                    }
                }
            });
            arena.collect_debt();
        }
        benchmark::DoNotOptimize(arena.live_objects());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kShortLived));
}

BTreeNode* volatile g_boehm_few[64];

void BM_BoehmShortLived(benchmark::State& state) {
    for (auto _ : state) {
        for (std::size_t i = 0; i < kShortLived; ++i) {
            auto* n = static_cast<BTreeNode*>(GC_MALLOC(sizeof(BTreeNode)));
            if (i % 1000 == 0) g_boehm_few[(i / 1000) % 64] = n;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kShortLived));
}

// One iteration: the first build in the process starts from an empty Boehm heap, as
// the arena's does; later ones would find the heap grown and collect nothing.
BENCHMARK(BM_BoehmBuild)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ArenaFullMark)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ArenaFullCollection)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BoehmFullCollection)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ArenaTreeAlloc)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ArenaTreeAllocFreshArena)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BoehmTreeAlloc)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ArenaTreeFullCollection)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BoehmTreeFullCollection)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ArenaShortLived)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BoehmShortLived)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    // One marker thread, like the arena; GC_MARKERS in the environment
    // overrides it to compare with parallel marking.
    if (!std::getenv("GC_MARKERS")) GC_set_markers_count(1);
    GC_INIT();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
