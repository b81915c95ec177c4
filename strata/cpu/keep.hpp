#pragma once
// Kept strip buffers: one process-wide pool of spare strip and coverage
// buffers, so that a new render context per entry does not grow them again.
#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "strata/common/strip.hpp"

namespace strata_cpu::keep {

using strata_common::Strip;
using strata_common::StripStorage;

struct KeptPair {
    std::vector<Strip> strips;
    std::vector<std::uint8_t> alphas;
};

namespace pool {
// Offers a pair; kept (lengths 0) when it fits the budget, freed otherwise.
void give(std::vector<Strip> strips, std::vector<std::uint8_t> alphas);
// The pair given last, if any.
std::optional<KeptPair> take();
// Sets the byte budget, dropping the newest entries until the total fits.
void set_limit(std::uint64_t limit);
// Bytes kept and successful takes since start, readable without the lock.
std::uint64_t bytes();
std::uint64_t takes();
}  // namespace pool

// Empties the pool; returns the bytes freed.
std::uint64_t release();

// The dispatcher's strip storage: its buffers go back to the pool when dropped.
class KeptStorage {
public:
    StripStorage storage;

    // Buffers from the pool when it has a pair, else new ones; mode Append.
    KeptStorage();
    ~KeptStorage();
    KeptStorage(const KeptStorage&) = delete;
    KeptStorage& operator=(const KeptStorage&) = delete;
};

}  // namespace strata_cpu::keep
