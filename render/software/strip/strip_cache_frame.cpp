// The strip cache's frame end: sheds while memory is short, otherwise ages
// entries, lets go of strips not looked up lately or held in mostly dead
// blocks, frees empty blocks (one spare kept), compacts entry lists, and
// writes a rate-limited statistics line.
#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "render/software/strip/strip_cache_store_internal.hpp"

namespace pennon_render_software::strip_cache {

namespace {
constexpr const char* kStripCacheFrameLog = "pennon_render_software::strip_cache";
constexpr std::uint32_t EVICT_AGE = 30;
constexpr std::uint32_t SPARSE_MIN_LEN = 32769;
// Frames an item seen once waits to be seen again: a shape moving by whole or
// half pixels is back at its place within a tile in eight.
constexpr std::uint32_t PLACE_RETURN = 8;
}  // namespace

void end_frame() { cache().end_frame(); }

void Cache::end_frame() {
    const bool shed = shedding();

    // Survey: free room in the current blocks and whole-frame lookups.
    std::uint64_t room_sum = 0, room_max = 0;
    std::uint32_t whole_sum = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::lock_guard lock(shards[i].lock);
        Shard& s = shards[i].shard;
        std::uint64_t room = 0;
        if (s.current < s.blocks.size() && s.blocks[s.current].data)
            room = BLOCK_BYTES - 4 * std::uint64_t{s.blocks[s.current].len};
        room_sum += room;
        room_max = std::max(room_max, room);
        whole_sum = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{whole_sum} + s.whole_lookups,
                                                                       std::numeric_limits<std::uint32_t>::max()));
        s.whole_lookups = 0;
    }
    const bool whole_seen = whole_sum != 0;
    const std::uint64_t c = cap_if_known();
    const std::uint64_t held = bytes.load(std::memory_order_relaxed);
    const bool tight = c != 0 && ((held > room_sum ? held - room_sum : 0) + room_max) > (c / 4) * 3;

    bool spare_kept = false;
    thread_local std::vector<bool> sparse;  // kept with its capacity between frames
    for (std::uint32_t i = 0; i < count; ++i) {
        std::lock_guard lock(shards[i].lock);
        Shard& s = shards[i].shard;
        if (!s.is_ready()) {
            if (++s.epoch == 0) s.epoch = 1;
            continue;
        }
        if (shed) {
            s.clear(*this);
            continue;
        }
        const std::uint32_t now = s.epoch;
        if (++s.epoch == 0) s.epoch = 1;

        // Sparse blocks are marked before any entry of this pass lets go of strips.
        sparse.assign(s.blocks.size(), false);
        for (std::uint32_t b = 0; b < s.blocks.size(); ++b) {
            const Block& blk = s.blocks[b];
            sparse[b] = b != s.current && blk.len >= SPARSE_MIN_LEN && std::uint64_t{blk.live} * 2 < blk.len;
        }
        auto drop_strips = [&](Entry& e) {
            if (e.block < s.blocks.size()) {
                Block& blk = s.blocks[e.block];
                blk.live = blk.live >= e.words() ? blk.live - e.words() : 0;
            }
            e.block = NO_BLOCK;
        };
        for (Entry& e : s.entries) {
            if (e.used == 0) continue;
            const std::uint32_t age = now > e.used ? now - e.used : 0;
            const bool for_room = !e.whole || whole_seen;
            if (e.block != NO_BLOCK) {
                const bool in_sparse = e.block < sparse.size() && sparse[e.block];
                if (age >= EVICT_AGE || (tight && age >= 1 && for_room)) {
                    drop_strips(e);
                    e.used = 0;
                    ++s.dead;
                } else if (in_sparse) {
                    drop_strips(e);  // stays as a placeholder; kept again on its next lookup
                }
            } else if (age > PLACE_RETURN) {
                e.used = 0;
                ++s.dead;
            }
        }

        for (std::uint32_t b = 0; b < s.blocks.size(); ++b) {
            Block& blk = s.blocks[b];
            if (!blk.data || blk.live != 0 || b == s.current) continue;
            blk.len = 0;
            if (!spare_kept) {
                spare_kept = true;
                continue;
            }
            blk.data.reset();
            s.bytes = s.bytes >= BLOCK_BYTES ? s.bytes - BLOCK_BYTES : 0;
            take(bytes, BLOCK_BYTES);
            take(block_bytes, BLOCK_BYTES);
        }

        const std::size_t n = s.entries.size();
        if (s.dead > 0 && (2 * std::uint64_t{s.dead} >= n || n >= 7 * std::uint64_t{s.limit / 8})) {
            std::erase_if(s.entries, [](const Entry& e) { return e.used == 0; });
            s.dead = 0;
            s.index.clear_all();
            for (std::uint32_t k = 0; k < s.entries.size(); ++k)
                s.index.insert(key_hash(s.entries[k].key), k, s.entries);
        }
    }

    if (pennon::log::enabled(kStripCacheFrameLog, pennon::log::Level::Debug)) log();
}

void Cache::log() {
    {
        std::lock_guard lock(last_log_lock);
        const auto now = pennon_platform::now();
        if (last_log && (now < *last_log || now - *last_log < std::chrono::seconds(30))) return;
        last_log = now;
    }
    std::uint64_t live_words = 0, alive = 0, hits = 0, lookups = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::lock_guard lock(shards[i].lock);
        Shard& s = shards[i].shard;
        for (const Block& b : s.blocks) live_words += b.live;
        alive += s.entries.size() - s.dead;
        hits += std::exchange(s.hits, 0);
        lookups += std::exchange(s.lookups, 0);
    }
    const double percent = static_cast<double>(hits) * 100.0 / static_cast<double>(std::max<std::uint64_t>(lookups, 1));
    PENNON_DEBUG(kStripCacheFrameLog,
                 "Shape strips kept: {} KB held ({} KB of strips) of {} MB, {} draws in the maps of {} shards, {:.1f}% "
                 "of {} draws replayed since the last line",
                 bytes.load() / 1024, live_words * 4 / 1024, cap_if_known() / (1024 * 1024), alive, count, percent,
                 lookups);
}

}  // namespace pennon_render_software::strip_cache
