// Small objects through the replaced global operator new/delete (the process
// allocator with its emergency reserve) against glibc's malloc/free called
// directly, in the same run. The replacement must stay within 10% of malloc.
#include "memory/reserve_alloc.hpp"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <new>

namespace {

constexpr int BATCH = 64;

void malloc_free(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    void* blocks[BATCH];
    for (auto _ : state) {
        for (int i = 0; i < BATCH; ++i) {
            blocks[i] = std::malloc(size);
            benchmark::DoNotOptimize(blocks[i]);
        }
        for (int i = BATCH - 1; i >= 0; --i) std::free(blocks[i]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
}

// Called as functions, not new-expressions, so that the compiler can't elide
// the pairs.
void operator_new_delete(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    void* blocks[BATCH];
    for (auto _ : state) {
        for (int i = 0; i < BATCH; ++i) {
            blocks[i] = ::operator new(size);
            benchmark::DoNotOptimize(blocks[i]);
        }
        for (int i = BATCH - 1; i >= 0; --i) ::operator delete(blocks[i], size);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
    if (!pennon_memory::alloc_reserve::replaces_global_new()) state.SetLabel("standard operator new (sanitizer build)");
}

// The C++ library's own operator new/delete (what the replacement replaces),
// found behind ours.
void standard_new_delete(benchmark::State& state) {
    using New = void* (*)(std::size_t);
    using Delete = void (*)(void*, std::size_t);
    auto standard_new = reinterpret_cast<New>(dlsym(RTLD_NEXT, "_Znwm"));
    auto standard_delete = reinterpret_cast<Delete>(dlsym(RTLD_NEXT, "_ZdlPvm"));
    if (standard_new == nullptr || standard_delete == nullptr) {
        state.SkipWithError("the C++ library's operator new wasn't found");
        return;
    }
    const auto size = static_cast<std::size_t>(state.range(0));
    void* blocks[BATCH];
    for (auto _ : state) {
        for (int i = 0; i < BATCH; ++i) {
            blocks[i] = standard_new(size);
            benchmark::DoNotOptimize(blocks[i]);
        }
        for (int i = BATCH - 1; i >= 0; --i) standard_delete(blocks[i], size);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
}

// The allocator object's inline fast path, as the C-library hooks use it.
void reserve_alloc_inline(benchmark::State& state) {
    using pennon_memory::alloc_reserve::GLOBAL;
    using pennon_memory::alloc_reserve::ReserveAlloc;
    const auto size = static_cast<std::size_t>(state.range(0));
    void* blocks[BATCH];
    for (auto _ : state) {
        for (int i = 0; i < BATCH; ++i) {
            blocks[i] = GLOBAL.alloc(size, 1);
            benchmark::DoNotOptimize(blocks[i]);
        }
        for (int i = BATCH - 1; i >= 0; --i) ReserveAlloc::dealloc(blocks[i]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
}

}  // namespace

// The fastest repetition is the least disturbed by other work on the machine.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

#define SIZES Arg(16)->Arg(48)->Arg(128)->Arg(512)->ComputeStatistics("min", fastest)
BENCHMARK(malloc_free)->SIZES;
BENCHMARK(operator_new_delete)->SIZES;
BENCHMARK(standard_new_delete)->SIZES;
BENCHMARK(reserve_alloc_inline)->SIZES;
