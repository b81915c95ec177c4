// Small blocks through the replaced global operator new/delete (the process
// allocator with its emergency reserve) against glibc's malloc/free called
// directly, in one process. The two sides run interleaved: every round times
// each side once per size, in alternating order, so that drift of the machine
// (frequency, other work) lands on both alike. Per size it prints the median
// and the fastest time of each side and the median of the rounds' ratios; the
// replacement must stay within 1.05 of malloc.
//
//   memory_bench [ROUNDS] [BATCHES_PER_SAMPLE]
#include "memory/reserve_alloc.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr int BATCH = 64;
constexpr std::size_t SIZES[] = {16, 48, 128, 512};

// Keeps the compiler from eliding a block it can see allocated and freed.
inline void keep(void* p) { asm volatile("" : : "r"(p) : "memory"); }

struct Side {
    const char* name;
    double (*sample)(std::size_t size, int batches);  // ns per allocate-and-free pair
};

template <typename Alloc, typename Free>
double timed(std::size_t size, int batches, Alloc alloc, Free release) {
    void* blocks[BATCH];
    const auto start = std::chrono::steady_clock::now();
    for (int b = 0; b < batches; ++b) {
        for (int i = 0; i < BATCH; ++i) {
            blocks[i] = alloc(size);
            keep(blocks[i]);
        }
        for (int i = BATCH - 1; i >= 0; --i) release(blocks[i], size);
    }
    const auto took = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double, std::nano>(took).count() / (double(batches) * BATCH);
}

double malloc_free(std::size_t size, int batches) {
    return timed(
        size, batches, [](std::size_t n) { return std::malloc(n); }, [](void* p, std::size_t) { std::free(p); });
}

// Called as functions, not new-expressions, so that the compiler can't elide the pairs.
double operator_new_delete(std::size_t size, int batches) {
    return timed(
        size, batches, [](std::size_t n) { return ::operator new(n); },
        [](void* p, std::size_t n) { ::operator delete(p, n); });
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 301;
    const int batches = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2000;
    const Side sides[2] = {{"malloc/free", malloc_free}, {"operator new/delete", operator_new_delete}};

    std::printf("operator new: %s\n", pennon_memory::alloc_reserve::replaces_global_new()
                                          ? "the process allocator's replacement"
                                          : "the standard one (sanitizer build)");
    // Warm both sides (the allocator's caches, the pages) before measuring.
    for (std::size_t size : SIZES)
        for (const Side& side : sides) (void)side.sample(size, batches);

    constexpr std::size_t N = std::size(SIZES);
    std::vector<double> times[N][2];
    std::vector<double> ratios[N];
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t s = 0; s < N; ++s) {
            double t[2];
            // Alternate which side goes first.
            const int first = (r + static_cast<int>(s)) % 2;
            t[first] = sides[first].sample(SIZES[s], batches);
            t[1 - first] = sides[1 - first].sample(SIZES[s], batches);
            times[s][0].push_back(t[0]);
            times[s][1].push_back(t[1]);
            ratios[s].push_back(t[1] / t[0]);
        }
    }

    std::printf("%d rounds, %d x %d pairs per sample, ns per allocate-and-free pair\n", rounds, batches, BATCH);
    std::printf("%6s  %14s %10s  %14s %10s  %12s %12s\n", "bytes", "malloc median", "fastest", "new median", "fastest",
                "ratio median", "ratio fastest");
    for (std::size_t s = 0; s < N; ++s) {
        const double m = median(times[s][0]);
        const double n = median(times[s][1]);
        const double mf = *std::min_element(times[s][0].begin(), times[s][0].end());
        const double nf = *std::min_element(times[s][1].begin(), times[s][1].end());
        std::printf("%6zu  %14.2f %10.2f  %14.2f %10.2f  %12.3f %12.3f\n", SIZES[s], m, mf, n, nf, median(ratios[s]),
                    nf / mf);
    }
    return 0;
}
