// The arena beside the Boehm collector on the same work: building a graph of a
// million objects with random edges while collecting (incrementally, paying
// the allocation debt, for the arena), and a full mark of that graph. Figures
// are objects per second.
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
// One iteration: the first build in the process starts from an empty Boehm heap, as
// the arena's does; later ones would find the heap grown and collect nothing.
BENCHMARK(BM_BoehmBuild)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ArenaFullMark)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ArenaFullCollection)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BoehmFullCollection)->Unit(benchmark::kMillisecond)->Iterations(10);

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
