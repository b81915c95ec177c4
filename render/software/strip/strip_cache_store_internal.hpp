#pragma once
// The strip cache's storage: entries, blocks, the per-shard index and the
// process-wide cache object. Shared by the lookups and the frame end.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/clock.hpp"
#include "render/software/strip/strip_cache.hpp"

namespace pennon_render_software::strip_cache {

inline constexpr std::uint32_t BLOCK_WORDS = 65536;
inline constexpr std::uint64_t BLOCK_BYTES = 262144;
inline constexpr std::uint32_t NO_BLOCK = 0xFFFFFFFFu;
inline constexpr std::uint64_t MAX_ITEM_WORDS = 16384;

struct Entry {
    StripKey key;
    std::uint32_t used = 0;  // shard epoch at the last lookup or keep; 0 = dead
    std::uint32_t block = NO_BLOCK;
    std::uint32_t start = 0;
    std::uint32_t strips = 0;
    std::uint32_t alpha_len = 0;
    bool whole = false;
    // Where the kept strips were drawn, for a move to another tile or band:
    // the translation's whole tiles, the frame (shard epoch) they were kept
    // in, the rows they hold whole (rows counted as the strips are kept), and
    // the item's bounds there, whole pixels around, and whether those lay
    // within the target's columns (so that none was cut off).
    std::int32_t tile_x = 0, tile_y = 0;
    std::uint32_t made = 0;
    std::uint32_t first = 0;    // shard epoch of the entry's making
    std::int32_t asked_by = 0;  // row base of the last lookup's target
    std::int64_t rows_from = 0, rows_to = 0;
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool columns = false;

    // Words of its place in the block: strips kept again there when they fit.
    std::uint32_t room = 0;

    std::uint32_t words() const { return room; }
};

struct Block {
    std::unique_ptr<std::uint32_t[]> data;  // BLOCK_WORDS words when it has storage
    std::uint32_t len = 0;                  // fill mark, words
    std::uint32_t live = 0;                 // words still used by entries
};

struct TableSize {
    std::uint32_t buckets = 0;
    std::uint32_t limit = 0;
    std::uint64_t charge = 0;
};
TableSize table_size(std::uint64_t cap, std::uint32_t count);

// Open-addressed table of entry indices by key hash, with a 7-bit tag per bucket.
struct Index {
    static constexpr std::uint32_t EMPTY = 0xFFFFFFFFu;
    std::vector<std::uint32_t> slots;
    std::vector<std::uint8_t> tags;
    std::uint32_t mask = 0;
    std::uint32_t used = 0;

    bool allocate(std::uint32_t buckets);
    void clear_all();
    void insert(std::uint64_t hash, std::uint32_t entry, const std::vector<Entry>& entries);
    std::optional<std::uint32_t> find(std::uint64_t hash, const StripKey& key, const std::vector<Entry>& entries) const;

private:
    void grow(const std::vector<Entry>& entries);
};

struct Cache;

struct Shard {
    std::vector<Entry> entries;
    std::vector<Block> blocks;
    Index index;
    std::uint32_t dead = 0;
    std::uint32_t limit = 0;  // 0 while not ready
    std::uint32_t current = 0;
    std::uint64_t bytes = 0;
    std::uint64_t table_bytes = 0;
    std::uint64_t hits = 0, lookups = 0;
    std::uint32_t epoch = 0;
    std::uint32_t whole_lookups = 0;
    bool no_memory = false;

    bool is_ready() const { return limit != 0; }
    std::optional<std::uint32_t> find(const StripKey& key, std::optional<std::uint64_t> hash, std::uint32_t hint) const;
    bool ready(Cache& cache);
    void clear(Cache& cache);
    bool has_anything() const;
};

struct alignas(128) Slot {
    std::mutex lock;
    Shard shard;
};

bool admit_block();

struct Cache {
    std::unique_ptr<Slot[]> shards;
    std::uint32_t count = 1;
    bool (*admit)() = nullptr;
    std::atomic<std::uint64_t> bytes{0};
    std::atomic<std::uint64_t> block_bytes{0};
    std::mutex last_log_lock;
    std::optional<pennon_platform::Instant> last_log;

    explicit Cache(std::uint32_t shard_count);
    // The budget, worked out on first need.
    std::uint64_t cap();
    // 0 while not worked out.
    std::uint64_t cap_if_known() const;
    void end_frame();
    void log();

private:
    std::atomic<std::uint64_t> cap_{0};
};

// The cache, made on first use.
Cache& cache();
// The cache when it was made, else null.
Cache* find_cache();

}  // namespace pennon_render_software::strip_cache

namespace pennon_render_software::strip_cache::testing_detail {
inline constinit std::atomic<bool> FAIL_LISTS{false};
inline constinit std::atomic<bool> FAIL_BLOCKS{false};
}  // namespace pennon_render_software::strip_cache::testing_detail
