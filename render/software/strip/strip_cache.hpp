#pragma once
// Kept shape strips: the sparse strips of shape fills and strokes kept from
// one frame to the next, so that an item drawn again unchanged is replayed
// instead of rasterised. One process-wide cache, split into locked shards;
// strips are stored as 32-bit words in 256 KiB blocks within a byte budget
// set from the machine's memory. An item is kept once it has been seen in
// two different frames (within eight: a shape moving by whole or half pixels
// comes back to its place within a tile by then). A shape that only moves
// keeps its strips: the key holds the translation within its 4 x 4 tile, and
// strips kept at another tile are moved to this one when they lay a tile
// clear of the target's edges there and here (nearer, they may have been cut
// off). Targets whose rows start and end on the tile grid (the bands of a
// frame) share their strips: strips are kept in the rows of the picture, with
// the rows they hold whole (a band's, or all when the item lies within it);
// the bands of one frame add theirs together, and each band replays the rows
// it holds, as a drawing there makes them row by row. Moved strips are used
// only where the item's coordinates keep their binary exponents, so that the
// drawing's float sums round alike there and here.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "render/matrix.hpp"
#include "strata/common/strip.hpp"

namespace pennon_render_software::strip_cache {

using strata_common::Strip;

struct StripKey {
    std::uint64_t shape = 0;
    std::uint32_t item = 0;                 // item key × 4 + quality tier
    std::uint32_t size = 0;                 // width << 16 | height
    std::array<std::uint32_t, 4> linear{};  // bits of a, b, c, d
    // tx and ty within their tile (whole tiles are the entry's offset), origin x, origin y
    std::array<std::uint32_t, 4> place{};
    friend bool operator==(const StripKey&, const StripKey&) = default;
};
std::uint64_t key_hash(const StripKey& key);

enum class Outcome : std::uint8_t {
    Found,       // the strips are in the lookup's lists: replay them
    Record,      // draw, then keep the strips with keep() and this ticket
    Plain,       // draw; keep nothing
    NotKeepable  // draw; keep nothing
};

struct Ticket {
    StripKey key;
    Outcome outcome = Outcome::NotKeepable;
    std::uint32_t shard = 0;
    std::uint32_t entry = 0;
    bool whole = false;  // looked up while drawing a whole frame (strip class 0)
    // Whole tiles of the translation: strips kept at other tiles are moved here.
    std::int32_t tile_x = 0, tile_y = 0;
    // The target: its size, and the picture row of its first row when its
    // rows are shared (else 0).
    std::uint32_t width = 0, height = 0;
    std::int32_t row_base = 0;
    // The item's bounds in the target's pixels, when known.
    std::optional<std::array<double, 4>> item;
};

// What SDraw::kept knows of its handler.
struct Lookup {
    bool strips_keepable = true;  // the dispatcher has no clip path pushed
    std::uint32_t width = 0, height = 0;
    std::int32_t origin_x = 0, origin_y = 0;
    std::uint8_t quality = 2;
    std::uint8_t strip_class = 0;
    std::array<std::uint32_t, 16>* shard_hints = nullptr;
    // The item's bounds in the target's pixels (x0, y0, x1, y1), with the
    // slack of its anti-aliasing and stroke reach; else the kept strips'
    // extent stands for them.
    std::optional<std::array<double, 4>> item;
};

// The body of SDraw::kept: found strips are loaded into `strips` and
// `alphas` (alpha indices from 0).
Ticket kept(const Lookup& handler, std::uint64_t shape, std::uint32_t item_key, const pennon_render::Matrix& matrix,
            std::vector<Strip>& strips, std::vector<std::uint8_t>& alphas);

// Keeps the strips made by a Record draw (alpha indices counted from
// alpha_base).
void keep(const Ticket& ticket, std::span<const Strip> strips, std::span<const std::uint8_t> alphas,
          std::size_t alpha_base);

// Lookups made on this thread while one part of a frame divided among
// threads is drawn: they go to that part's own shards (part i of n), so that
// threads drawing different parts do not take turns at one shard's lock and
// lines. Restores the previous scope when it ends.
class PartScope {
public:
    PartScope(std::size_t index, std::size_t parts);
    ~PartScope();
    PartScope(const PartScope&) = delete;
    PartScope& operator=(const PartScope&) = delete;

private:
    std::uint64_t previous_;
};
// The shard of a lookup: by the key's hash, within the current part's shards.
std::uint32_t shard_of(std::uint32_t shard_count, std::uint64_t hash);

// Empties every shard that holds anything.
void release();

// The machine's memory (0 unknown); logs the budget it gives.
void set_system_memory(std::uint64_t bytes);
std::uint64_t system_memory();
// The system is short of memory: the cache sheds.
void set_short(bool on);
bool is_short();
// Whether the cache sheds now (refusing, short, or over the memory ceiling).
bool shedding();

// The byte budget a memory size gives.
std::uint64_t cap_for(std::uint64_t system_memory);

// Lowers a byte counter by n, stopping at 0 (warns once when it would go below).
void take(std::atomic<std::uint64_t>& counter, std::uint64_t n);

// Once per raster frame on the strip rasterizer, before any entry is drawn.
void end_frame();

// Whole-frame counts of one thread since the last take: lookups, lookups that
// found strips, and keeps that stored strips.
struct WholeTally {
    std::uint32_t lookups = 0, hits = 0, stores = 0;
};
// The frame's counts, shared between the raster thread and band threads.
struct WholeCounts {
    std::atomic<std::uint32_t> lookups{0}, hits{0}, stores{0};
};
// Takes and zeroes this thread's tally.
WholeTally take_whole();
// Adds this thread's tally to its sink (when one is installed and lookups
// were made), zeroing the tally.
void flush_whole();
// Installs a sink on this thread for its lifetime, restoring the previous one.
class Sink {
public:
    explicit Sink(std::shared_ptr<WholeCounts> counts);
    ~Sink();
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

private:
    std::shared_ptr<WholeCounts> previous_;
};
std::shared_ptr<WholeCounts> current_sink();

// Bytes the cache holds, without a lock; 0 when it was never made.
std::uint64_t bytes();

// A read of the cache's state, for the memory report and tests.
struct Stats {
    std::uint64_t bytes = 0, block_bytes = 0, cap = 0;
    std::uint32_t shards = 0;
    std::uint64_t entries = 0, kept_entries = 0, blocks = 0, live_words = 0;
};
Stats stats();

}  // namespace pennon_render_software::strip_cache

namespace pennon_render_software::strip_cache::testing {
// Makes a fresh cache with this many shards (a power of two) and budget.
void reset(std::uint32_t shards, std::uint64_t system_memory);
}  // namespace pennon_render_software::strip_cache::testing
