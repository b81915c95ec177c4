// Small blocks through the replaced global operator new/delete (the process
// allocator with its emergency reserve) against glibc's malloc/free called
// directly, in one process. The sides run interleaved: every round times each
// side once per size, in rotating order, so that drift of the machine
// (frequency, other work) lands on all alike. A sample is short (0.1-2 ms), so
// that on a busy machine most samples run without being preempted; the medians
// of many rounds' ratios are what counts. The replacement must stay within 1.05
// of malloc.
//
// Beside them runs a plain function that calls malloc and tests its result,
// built like the operator: the least a replacement can do, so new/checked shows
// what the operator adds over its own call.
//
//   memory_bench [ROUNDS] [BATCHES_PER_SAMPLE]
#include "memory/reserve_alloc.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

namespace memory_bench {
void* checked_malloc(std::size_t size);
void checked_free(void* p, std::size_t size) noexcept;
}  // namespace memory_bench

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

double checked_call(std::size_t size, int batches) {
    return timed(size, batches, memory_bench::checked_malloc, memory_bench::checked_free);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string load_average() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2001;
    const int batches = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    constexpr int SIDES = 3;
    const Side sides[SIDES] = {
        {"malloc/free", malloc_free}, {"operator new/delete", operator_new_delete}, {"checked call", checked_call}};

    std::printf("operator new: %s\n", pennon_memory::alloc_reserve::replaces_global_new()
                                          ? "the process allocator's replacement"
                                          : "the standard one (sanitizer build)");
    std::printf("load average before: %s\n", load_average().c_str());
    // Warm every side (the allocator's caches, the pages) before measuring.
    for (std::size_t size : SIZES)
        for (const Side& side : sides) (void)side.sample(size, batches * 10);

    constexpr std::size_t N = std::size(SIZES);
    std::vector<double> times[N][SIDES];
    std::vector<double> new_ratio[N], checked_ratio[N], new_over_checked[N];
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t s = 0; s < N; ++s) {
            double t[SIDES];
            // Rotate which side goes first.
            const int first = (r + static_cast<int>(s)) % SIDES;
            for (int k = 0; k < SIDES; ++k) {
                const int side = (first + k) % SIDES;
                t[side] = sides[side].sample(SIZES[s], batches);
            }
            for (int k = 0; k < SIDES; ++k) times[s][k].push_back(t[k]);
            new_ratio[s].push_back(t[1] / t[0]);
            checked_ratio[s].push_back(t[2] / t[0]);
            new_over_checked[s].push_back(t[1] / t[2]);
        }
    }

    std::printf("load average after: %s\n", load_average().c_str());
    std::printf("%d rounds, %d x %d pairs per sample, ns per allocate-and-free pair (medians)\n", rounds, batches,
                BATCH);
    std::printf("%6s  %8s %8s %8s  %11s %15s %11s\n", "bytes", "malloc", "new", "checked", "new/malloc",
                "checked/malloc", "new/checked");
    for (std::size_t s = 0; s < N; ++s) {
        std::printf("%6zu  %8.2f %8.2f %8.2f  %11.3f %15.3f %11.3f\n", SIZES[s], median(times[s][0]),
                    median(times[s][1]), median(times[s][2]), median(new_ratio[s]), median(checked_ratio[s]),
                    median(new_over_checked[s]));
    }
    return 0;
}
