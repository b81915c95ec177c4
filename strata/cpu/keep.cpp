/*
 * Keeps spare strip and coverage buffers in one mutex-guarded stack so that their allocations can
 * be reused. A KeptStorage takes a pair when constructed and gives it back when destroyed. The
 * budget starts at 0, so nothing is kept until set_limit raises it.
 */
#include "strata/cpu/keep.hpp"

#include <mutex>

namespace strata_cpu::keep {

namespace {

struct Entry {
    KeptPair pair;
    // Size charged when the pair was given; the same number is subtracted on removal, so total
    // stays exact.
    std::uint64_t size = 0;
};

struct Kept {
    std::vector<Entry> entries;
    std::uint64_t total = 0;
    std::uint64_t limit = 0;
};

std::mutex KEPT;
Kept& kept() {
    static Kept* const k = new Kept;  // never destroyed: band threads may give back at exit
    return *k;
}
// Copy of Kept::total, stored under the lock after each change so that bytes() can read it without
// locking.
std::atomic<std::uint64_t> BYTES{0};
std::atomic<std::uint64_t> TAKES{0};

std::uint64_t byte_size(const std::vector<Strip>& s, const std::vector<std::uint8_t>& a) {
    // Counts capacity, not length, as clearing keeps the allocation: room for 100 strips and 300
    // alphas makes 1100.
    return 8u * static_cast<std::uint64_t>(s.capacity()) + a.capacity();
}

}  // namespace

void pool::give(std::vector<Strip> strips, std::vector<std::uint8_t> alphas) {
    std::lock_guard lock(KEPT);
    Kept& k = kept();
    const std::uint64_t b = byte_size(strips, alphas);
    // Pairs without any allocation are refused, since reusing them would save nothing.
    if (b > 0 && k.total + b <= k.limit) {
        strips.clear();
        alphas.clear();
        k.entries.push_back({{std::move(strips), std::move(alphas)}, b});
        k.total += b;
    }
    BYTES.store(k.total, std::memory_order_relaxed);
}

std::optional<KeptPair> pool::take() {
    std::lock_guard lock(KEPT);
    Kept& k = kept();
    if (k.entries.empty()) return std::nullopt;
    Entry e = std::move(k.entries.back());
    k.entries.pop_back();
    k.total -= e.size;
    BYTES.store(k.total, std::memory_order_relaxed);
    TAKES.fetch_add(1, std::memory_order_relaxed);
    return std::move(e.pair);
}

void pool::set_limit(std::uint64_t limit) {
    std::lock_guard lock(KEPT);
    Kept& k = kept();
    k.limit = limit;
    while (k.total > limit && !k.entries.empty()) {
        k.total -= k.entries.back().size;
        k.entries.pop_back();
    }
    BYTES.store(k.total, std::memory_order_relaxed);
}

std::uint64_t pool::bytes() { return BYTES.load(std::memory_order_relaxed); }
std::uint64_t pool::takes() { return TAKES.load(std::memory_order_relaxed); }

std::uint64_t release() {
    std::lock_guard lock(KEPT);
    Kept& k = kept();
    const std::uint64_t r = k.total;
    // Swapping with a temporary also frees the entry array itself, which clear() would keep.
    std::vector<Entry>().swap(k.entries);
    k.total = 0;
    BYTES.store(0, std::memory_order_relaxed);
    return r;
}

KeptStorage::KeptStorage() {
    // With an empty pool the storage simply keeps its default vectors.
    if (auto p = pool::take()) {
        storage.strips = std::move(p->strips);
        storage.alphas = std::move(p->alphas);
    }
    storage.generation_mode = strata_common::GenerationMode::append();
}

KeptStorage::~KeptStorage() { pool::give(std::move(storage.strips), std::move(storage.alphas)); }

}  // namespace strata_cpu::keep
