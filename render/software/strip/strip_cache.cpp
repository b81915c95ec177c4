/*
 * Keeps the strips and coverage bytes of drawn shapes across frames, so that a shape drawn again
 * is copied from memory. A drawing first calls kept(), which builds a key, locks one shard and
 * either loads the strips or answers a ticket; after drawing the shape itself, the caller can hand
 * that ticket to keep(), which stores the result. Each shard holds an entry list, a hash index
 * over it and blocks of words, all under the shard's lock, while the byte counts are atomics
 * shared by the shards. While memory is short, lookups clear the shards they touch. Counts for
 * whole frames gather per thread until flush_whole adds them to the thread's sink.
 */
#include "render/software/strip/strip_cache.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <utility>

#include "base/log.hpp"
#include "base/panic.hpp"
#include "memory/alloc_admission.hpp"
#include "memory/memory_ceiling.hpp"
#include "memory/refusal_window.hpp"
#include "platform/clock.hpp"
#include "render/software/backend/cpus.hpp"
#include "render/software/strip/strip_cache_store_internal.hpp"

namespace pennon_render_software::strip_cache {

namespace {

constexpr const char* kStripCacheLog = "pennon_render_software::strip_cache";
constexpr std::uint64_t MIB = 1024 * 1024;

// Stays 0 until set_system_memory is called; cap_for has an answer of its own for 0.
std::atomic<std::uint64_t> SYSTEM_MEMORY{0};
std::atomic<bool> SHORT{false};

thread_local WholeTally WHOLE;
thread_local std::shared_ptr<WholeCounts> SINK;
// The part being drawn: index + 1 in the low half, part count in the high; 0 none.
thread_local std::uint64_t PART = 0;

// Stops at the highest value instead of wrapping to 0.
void sat_add(std::uint32_t& v) {
    if (v != std::numeric_limits<std::uint32_t>::max()) ++v;
}

// Keys compare matrix values by their bits, so 0.0 and -0.0 count as different places.
std::uint32_t float_bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Strips are made of 4 x 4 pixel tiles; a pixel is 20 twips.
constexpr std::int64_t TILE_PIXELS = 4;
constexpr std::int64_t TILE_TWIPS = TILE_PIXELS * 20;
constexpr std::uint16_t SENTINEL_X = 65535;

// Rounds towards minus infinity for a positive b, where plain division rounds towards 0: with b =
// 80, -1 gives -1 and -81 gives -2. Positions left of or above the origin need this to get a
// remainder from 0 to 79.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Whether the coordinates from `from` to before `to` keep one binary
// exponent, positive, there and moved by `by`: the drawing's float sums then
// round alike at both places, and the strips moved are those drawn there.
bool same_exponent(std::int64_t from, std::int64_t to, std::int64_t by) {
    // k is the exponent of a, and b must lie below the next power of two. So 64 to 100 fits (k =
    // 6, limit 128), while 60 to 70 crosses 64 and does not.
    auto fits = [](std::int64_t a, std::int64_t b) {
        if (a < 1 || b <= a || b > (std::int64_t{1} << 40)) return false;
        const int k = std::bit_width(static_cast<std::uint64_t>(a)) - 1;
        return b < (std::int64_t{2} << k);
    };
    if (!fits(from, to) || !fits(from + by, to + by)) return false;
    // Both spans may fit and still differ: 64 to 100 moved by 20 stays in the range from 64 to
    // 127, but moved by 64 it starts at 128, where the exponent is one higher.
    return std::bit_width(static_cast<std::uint64_t>(from)) == std::bit_width(static_cast<std::uint64_t>(from + by));
}

// Whether an entry's strips moved by (dx, dy) pixels are those a drawing of
// the ticket's target makes there.
bool moves_by(const Entry& e, std::int64_t dx, std::int64_t dy, const Ticket& t) {
    // Kept rows are the picture's when shared, else the target's at its origin.
    const std::int64_t ox = t.key.place[2], oy = t.key.place[3];
    // A move sideways needs an item that was not cut off at the sides when kept and that still
    // lies between the target's side edges after the move. With dx = 0 the same cut applies again,
    // so neither is asked.
    const bool columns = dx == 0 || (e.columns && e.x0 + dx - ox >= 0 && e.x1 + dx - ox <= std::int64_t{t.width});
    return columns && (dx == 0 || same_exponent(e.x0, e.x1, dx)) &&
           (dy == 0 || same_exponent(e.y0 + oy, e.y1 + oy, dy));
}

struct Extent {
    bool any = false;
    std::uint16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 past the last pixel
};

// The pixels the strips cover: each strip's tiles run to the next strip's alphas.
Extent extent_of(std::span<const Strip> strips, std::size_t alphas, std::uint32_t alpha_base) {
    Extent e;
    std::uint32_t x0 = 0xffff, y0 = 0xffff, x1 = 0, y1 = 0;
    for (std::size_t k = 0; k < strips.size(); ++k) {
        const Strip& st = strips[k];
        if (st.x == SENTINEL_X) continue;
        const std::uint64_t from = st.alpha_idx() - alpha_base;
        // The last strip has no follower to end its coverage, so the total length stands in.
        const std::uint64_t to = k + 1 < strips.size() ? strips[k + 1].alpha_idx() - alpha_base : alphas;
        // A column of a strip is 4 pixels high and takes 4 coverage bytes: 32 bytes up to the next
        // strip make 8 columns.
        const auto columns = static_cast<std::uint32_t>(to > from ? (to - from) / 4 : 0);
        x0 = std::min<std::uint32_t>(x0, st.x);
        y0 = std::min<std::uint32_t>(y0, st.y);
        x1 = std::max<std::uint32_t>(x1, st.x + std::max<std::uint32_t>(columns, 1));
        y1 = std::max<std::uint32_t>(y1, st.y + 4);
        e.any = true;
    }
    // An extent that doesn't fit 16 bits is answered like an empty one, and held_of then treats
    // the columns as not held whole.
    if (!e.any || x1 > 0xffff || y1 > 0xffff) return {};
    e.x0 = static_cast<std::uint16_t>(x0);
    e.y0 = static_cast<std::uint16_t>(y0);
    e.x1 = static_cast<std::uint16_t>(x1);
    e.y1 = static_cast<std::uint16_t>(y1);
    return e;
}

// Loads an entry's strips moved by (dx, dy) pixels, only those of rows 0 to
// `rows`, with alpha indices from 0 and a sentinel of their own.
void replay_rows(const std::uint32_t* w, const Entry& e, std::int64_t dx, std::int64_t dy, std::uint32_t rows,
                 std::vector<Strip>& strips, std::vector<std::uint8_t>& alphas) {
    // The outputs are emptied first, so each early return below leaves two empty lists, which
    // means nothing to draw in these rows. Each kept strip is two words: x in the low and y in the
    // high half of the first, alpha index and fill-gap bit in the second.
    strips.clear();
    alphas.clear();
    auto y_of = [&](std::uint32_t k) { return std::int64_t{w[2 * k] >> 16} + dy; };
    auto x_of = [&](std::uint32_t k) { return static_cast<std::uint16_t>(w[2 * k]); };
    auto alpha_of = [&](std::uint32_t k) { return w[2 * k + 1] & Strip::ALPHA_IDX_MASK; };
    // Rows come in order: the band's strips are one run.
    std::uint32_t from = 0;
    while (from < e.strips && x_of(from) != SENTINEL_X && y_of(from) < 0) ++from;
    std::uint32_t to = from;
    while (to < e.strips && x_of(to) != SENTINEL_X && y_of(to) < std::int64_t{rows}) ++to;
    if (to == from) return;
    // Taken when the wanted rows cover the whole list, with or without its closing sentinel. The
    // alpha indices already start at 0 then, so they are copied unchanged.
    if (from == 0 && (to == e.strips || (to + 1 == e.strips && x_of(to) == SENTINEL_X))) {
        // All of them, as kept.
        strips.resize(e.strips);
        // The cast makes a move to the left wrap: -8 becomes 65528, and x = 20 plus that is 12
        // again in 16 bits.
        const auto sx = static_cast<std::uint16_t>(dx);
        for (std::uint32_t k = 0; k < e.strips; ++k) {
            Strip& st = strips[k];
            st.x = x_of(k);
            st.y = static_cast<std::uint16_t>(y_of(k));
            // The sentinel is known by its x alone, so moving it would turn it into an ordinary
            // strip.
            if (st.x != SENTINEL_X) st.x = static_cast<std::uint16_t>(st.x + sx);
            st.packed_alpha_idx_fill_gap = w[2 * k + 1];
        }
        alphas.resize(e.alpha_len);
        std::memcpy(alphas.data(), w + 2 * std::size_t{e.strips}, e.alpha_len);  // little-endian packing
        return;
    }
    const std::uint32_t a0 = alpha_of(from);
    // The coverage of the last strip taken ends where the next strip's begins, be that a strip
    // below the band or the sentinel.
    const std::uint32_t a1 = to < e.strips ? alpha_of(to) : e.alpha_len;
    if (a1 < a0 || a1 > e.alpha_len) return;
    strips.resize(to - from + 1);
    const auto sx = static_cast<std::uint16_t>(dx);
    for (std::uint32_t k = from; k < to; ++k) {
        Strip& st = strips[k - from];
        st.x = static_cast<std::uint16_t>(x_of(k) + sx);
        st.y = static_cast<std::uint16_t>(y_of(k));
        // Indices are shifted to the copied piece. If strips start at 0, 16 and 48 of 80 bytes and
        // the last two are taken, a0 is 16 and they become 0 and 32, with the new sentinel at 64.
        st.packed_alpha_idx_fill_gap = (w[2 * k + 1] & Strip::FILL_GAP_BIT) | (alpha_of(k) - a0);
    }
    Strip& end = strips.back();
    end.x = SENTINEL_X;
    end.y = strips[strips.size() - 2].y;
    end.packed_alpha_idx_fill_gap = a1 - a0;
    alphas.resize(a1 - a0);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(w + 2 * std::size_t{e.strips});  // little-endian packing
    if (a1 > a0) std::memcpy(alphas.data(), bytes + a0, a1 - a0);  // an empty vector's data may be null
}

}  // namespace

// Equal keys give equal hashes; different keys may clash, which Index::find settles by comparing
// the keys. The parts of the hash serve different ends: the low bits pick the bucket, the top 7
// are the tag, and the upper half picks the shard.
std::uint64_t key_hash(const StripKey& k) {
    std::uint64_t h = 0;
    auto add = [&h](std::uint64_t w) { h = (std::rotl(h, 5) ^ w) * 0x517CC1B727220A95ull; };
    add(k.shape);
    add(k.item);
    add(k.size);
    add(4);
    add(std::uint64_t{k.linear[0]} | std::uint64_t{k.linear[1]} << 32);
    add(std::uint64_t{k.linear[2]} | std::uint64_t{k.linear[3]} << 32);
    add(4);
    add(std::uint64_t{k.place[0]} | std::uint64_t{k.place[1]} << 32);
    add(std::uint64_t{k.place[2]} | std::uint64_t{k.place[3]} << 32);
    return h;
}

// The limits are 4.5 and 7 GiB: 4 GiB of memory gives 24 MiB, 6 GiB gives 32 and 8 GiB gives 64.
// An unknown size (0) is treated like the middle case.
std::uint64_t cap_for(std::uint64_t memory) {
    if (memory == 0) return 32 * MIB;
    if (memory < 4'831'838'208ull) return 24 * MIB;
    if (memory < 7'516'192'768ull) return 32 * MIB;
    return 64 * MIB;
}

// Cache::cap works its value out once and stores it, so a size set after that leaves the cap of
// the existing cache as it was.
void set_system_memory(std::uint64_t bytes) {
    SYSTEM_MEMORY.store(bytes, std::memory_order_relaxed);
    PENNON_INFO(kStripCacheLog, "Shape strips kept across frames: up to {} MB", cap_for(bytes) / MIB);
}

std::uint64_t system_memory() { return SYSTEM_MEMORY.load(std::memory_order_relaxed); }

// The exchange makes the message appear only on the change from off to on. Setting the flag frees
// nothing by itself: a shard is cleared at its next lookup, or by release().
void set_short(bool on) {
    const bool was = SHORT.exchange(on, std::memory_order_relaxed);
    if (on && !was)
        PENNON_INFO(kStripCacheLog, "Shape strips kept across frames let go of: the system is short of memory");
}

bool is_short() { return SHORT.load(std::memory_order_relaxed); }

bool shedding() {
    return pennon_memory::refusal::stage() == pennon_memory::refusal::Stage::Refusing || is_short() ||
           pennon_memory::memory_ceiling::level() != 0;
}

// The loop swaps in the lowered value and keeps it from going below 0, where an unsigned count
// would wrap to a huge one. After the swap `v` still holds the count before it, which is how the
// check below sees that too much was taken; that is logged once per process.
void take(std::atomic<std::uint64_t>& counter, std::uint64_t n) {
    std::uint64_t v = counter.load(std::memory_order_relaxed);
    while (!counter.compare_exchange_weak(v, v >= n ? v - n : 0, std::memory_order_relaxed)) {}
    if (v < n) {
        static std::atomic<bool> said{false};
        if (!said.exchange(true))
            PENNON_WARN(kStripCacheLog, "Shape strips cache: a byte count ({}) was lowered by {}; kept at 0", v, n);
    }
}

// ---- table sizes -------------------------------------------------------------

TableSize table_size(std::uint64_t cap, std::uint32_t count) {
    // For a cap of 32 MiB and 16 shards, cap / 292 is 114912, rounded up to 131072 and halved to
    // 65536, which leaves 4096 buckets a shard, 3584 entries and a charge of 278544 bytes. Bucket
    // counts have to be powers of two, because the index finds a bucket by masking; this holds as
    // `count` is one too.
    std::uint64_t t = 0;
    if (cap >= 584) t = std::bit_ceil(cap / 292) / 2;
    t /= count;
    const std::uint64_t j = std::max<std::uint64_t>(t, 8);
    const std::uint64_t limit = 7 * (j / 8);
    return {static_cast<std::uint32_t>(j), static_cast<std::uint32_t>(limit), 72 * limit + 5 * j + 16};
}

// ---- index -------------------------------------------------------------------

bool Index::allocate(std::uint32_t buckets) {
    try {
        slots.assign(buckets, EMPTY);
        tags.assign(buckets, 0);
    } catch (const std::bad_alloc&) {
        // Both vectors are emptied on failure, since one of them may have succeeded; find and
        // insert take empty slots to mean no table.
        slots = {};
        tags = {};
        return false;
    }
    mask = buckets - 1;
    used = 0;
    return true;
}

void Index::clear_all() {
    std::fill(slots.begin(), slots.end(), EMPTY);
    std::fill(tags.begin(), tags.end(), 0);
    used = 0;
}

// Slots hold entry numbers without hashes, so each key is hashed again for the wider mask. The
// doubled table is less than half full afterwards, so the insert calls here do not come back to
// grow.
void Index::grow(const std::vector<Entry>& entries) {
    const std::uint32_t n = static_cast<std::uint32_t>(slots.size()) * 2;
    std::vector<std::uint32_t> old = std::move(slots);
    slots.assign(n, EMPTY);
    tags.assign(n, 0);
    mask = n - 1;
    used = 0;
    for (std::uint32_t i : old)
        if (i != EMPTY) insert(key_hash(entries[i].key), i, entries);
}

void Index::insert(std::uint64_t hash, std::uint32_t entry, const std::vector<Entry>& entries) {
    // No check for a key already present is made: callers must have looked for it first under the
    // same lock, as kept() does.
    if (slots.empty()) return;
    // Full growth allowance: 7/8 of the buckets.
    if (std::uint64_t{used + 1} * 8 > std::uint64_t{mask + 1} * 7) grow(entries);
    // With 8 buckets the 7th entry still fits (56 is not above 56) and the 8th makes the table
    // grow. At least one slot therefore stays empty, which is what ends this search and the one in
    // find.
    std::uint32_t b = static_cast<std::uint32_t>(hash) & mask;
    while (slots[b] != EMPTY) b = (b + 1) & mask;
    slots[b] = entry;
    tags[b] = static_cast<std::uint8_t>(hash >> 57);
    ++used;
}

std::optional<std::uint32_t> Index::find(std::uint64_t hash, const StripKey& key,
                                         const std::vector<Entry>& entries) const {
    if (slots.empty()) return std::nullopt;
    const std::uint8_t tag = static_cast<std::uint8_t>(hash >> 57);
    std::uint32_t b = static_cast<std::uint32_t>(hash) & mask;
    while (slots[b] != EMPTY) {
        const std::uint32_t i = slots[b];
        // The tag rules out most other keys without touching the entry list. Entries whose `used`
        // is 0 are passed over, as that value marks one not in use.
        if (tags[b] == tag && i < entries.size() && entries[i].used != 0 && entries[i].key == key) return i;
        b = (b + 1) & mask;
    }
    return std::nullopt;
}

// ---- shard -------------------------------------------------------------------

std::optional<std::uint32_t> Shard::find(const StripKey& key, std::optional<std::uint64_t> hash,
                                         std::uint32_t hint) const {
    // Shapes tend to be looked up in the same order in each frame, so the four entries from the
    // hint on are tried before hashing: a hint of 10 tries 10 to 13. A hint past the end, such as
    // the highest value, skips this.
    if (hint < entries.size()) {
        const std::size_t end = std::min<std::size_t>(entries.size(), std::size_t{hint} + 4);
        for (std::size_t i = hint; i < end; ++i)
            if (entries[i].used != 0 && entries[i].key == key) return static_cast<std::uint32_t>(i);
    }
    return index.find(hash ? *hash : key_hash(key), key, entries);
}

// Sets up the entry list and index of a shard that has none; the caller holds the shard's lock.
// All of the list's room is reserved here, so that adding entries up to `limit` later needs no
// further allocation.
bool Shard::ready(Cache& cache) {
    const TableSize ts = table_size(cache.cap(), cache.count);
    bool ok = !testing_detail::FAIL_LISTS.load(std::memory_order_relaxed);
    if (ok) {
        try {
            entries.clear();
            entries.reserve(ts.limit);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    if (ok) ok = index.allocate(ts.buckets);
    if (!ok) {
        // Remembered so that later lookups do not try the allocation again; clear() takes the mark
        // away.
        no_memory = true;
        static std::atomic<bool> said{false};
        if (!said.exchange(true))
            PENNON_WARN(kStripCacheLog, "Shape strips cache: no memory for a shard's list; nothing kept there");
        entries = {};
        index = {};
        return false;
    }
    dead = 0;
    limit = ts.limit;
    table_bytes = ts.charge;
    // The table is charged to the shard and to the cache's total, but not to block_bytes, which
    // counts blocks alone. clear() relies on that split.
    bytes += ts.charge;
    cache.bytes.fetch_add(ts.charge, std::memory_order_relaxed);
    return true;
}

// Gives back the counts before the sizes they come from are set to 0; the caller holds the lock.
// The epoch stays as it is, and tickets given out earlier keep their entry numbers, which is why
// keep() checks the key again.
void Shard::clear(Cache& cache) {
    take(cache.bytes, bytes);
    take(cache.block_bytes, bytes > table_bytes ? bytes - table_bytes : 0);
    entries = {};
    std::vector<Block>().swap(blocks);
    index = {};
    dead = 0;
    limit = 0;
    current = 0;
    bytes = 0;
    table_bytes = 0;
    whole_lookups = 0;
    no_memory = false;
}

// A failed allocation counts as something, so that release() also clears the mark and the shard
// may try again.
bool Shard::has_anything() const { return is_ready() || no_memory || !blocks.empty(); }

// ---- cache -------------------------------------------------------------------

namespace {

std::atomic<Cache*> CACHE{nullptr};
std::mutex MAKE_LOCK;

// Twice the threads, rounded up to a power of two and at most 16: 3 threads give 8 shards, 8 or
// more give 16. A single thread gets a single shard.
std::uint32_t shard_count_for(std::size_t threads) {
    if (threads <= 1) return 1;
    return static_cast<std::uint32_t>(std::min<std::size_t>(std::bit_ceil(threads * 2), 16));
}

}  // namespace

bool admit_block() {
    return pennon_memory::alloc_admission::admits_weighed(
        BLOCK_BYTES, pennon_memory::alloc_admission::Kind::Accelerator, "kept shape strips");
}

Cache::Cache(std::uint32_t shard_count) : shards(new Slot[shard_count]), count(shard_count), admit(&admit_block) {
    // Shards are picked by masking with count - 1, which reaches all of them only for a power of
    // two.
    if (!std::has_single_bit(shard_count)) pennon::panic("assertion failed: shards.is_power_of_two()");
}

// 0 stands for not worked out yet. Threads that meet it together may each compute the cap, so the
// store needs no lock.
std::uint64_t Cache::cap() {
    std::uint64_t c = cap_.load(std::memory_order_relaxed);
    if (c == 0) {
        c = cap_for(system_memory());
        cap_.store(c, std::memory_order_relaxed);
    }
    return c;
}

std::uint64_t Cache::cap_if_known() const { return cap_.load(std::memory_order_relaxed); }

// Answers null before the first drawing, which lets the release and the statistics run without
// making a cache.
Cache* find_cache() { return CACHE.load(std::memory_order_acquire); }

// Never destroyed: drawing threads may still run at exit.
Cache& cache() {
    // The acquire pairs with the release store below, so a thread that sees the pointer also sees
    // the finished cache. The second look under the lock keeps two threads from both making one.
    if (Cache* c = CACHE.load(std::memory_order_acquire)) return *c;
    std::lock_guard lock(MAKE_LOCK);
    if (Cache* c = CACHE.load(std::memory_order_relaxed)) return *c;
    Cache* c = new Cache(shard_count_for(engine::raster_threads()));
    CACHE.store(c, std::memory_order_release);
    return *c;
}

// ---- lookups and keeps -----------------------------------------------------------

Ticket kept(const Lookup& h, std::uint64_t shape, std::uint32_t item_key, const pennon_render::Matrix& m,
            std::vector<Strip>& strips, std::vector<std::uint8_t>& alphas) {
    Ticket t;
    // These bounds make the key's packing exact: width and height take 16 bits each, and an item
    // number below 2^30 still fits 32 bits after being multiplied by 4. Anything beyond them gets
    // the default ticket and no lookup.
    if (!h.strips_keepable || h.width >= 65536 || h.height >= 65536 || item_key >= (1u << 30)) return t;
    // Rows on the tile grid are drawn row by row alike in any target of this
    // width and column origin: such targets share the strips.
    const bool by_rows = h.origin_y >= 0 && h.origin_y % TILE_PIXELS == 0 && h.height % TILE_PIXELS == 0 &&
                         std::int64_t{h.origin_y} + h.height <= 0xffff;
    t.key.shape = shape;
    t.key.item = item_key * 4 + h.quality;
    // Height is left out for shared rows, so bands of different heights find the same entry.
    t.key.size = by_rows ? h.width << 16 : h.width << 16 | h.height;
    t.key.linear = {float_bits(m.a), float_bits(m.b), float_bits(m.c), float_bits(m.d)};
    // A shape moved by whole tiles makes the same strips moved by as many:
    // the key holds the translation within its tile only.
    const std::int64_t tx = m.tx.get(), ty = m.ty.get();
    // With 80 twips to a tile, tx = 170 gives tile 2 and leaves 10, and tx = -10 gives tile -1 and
    // leaves 70. Only the remainder goes into the key; the tile numbers travel in the ticket and
    // later give the distance to move.
    t.tile_x = static_cast<std::int32_t>(floor_div(tx, TILE_TWIPS));
    t.tile_y = static_cast<std::int32_t>(floor_div(ty, TILE_TWIPS));
    t.key.place = {static_cast<std::uint32_t>(tx - std::int64_t{t.tile_x} * TILE_TWIPS),
                   static_cast<std::uint32_t>(ty - std::int64_t{t.tile_y} * TILE_TWIPS),
                   static_cast<std::uint32_t>(h.origin_x), by_rows ? 0u : static_cast<std::uint32_t>(h.origin_y)};
    t.outcome = Outcome::Plain;
    t.whole = h.strip_class == 0;
    t.width = h.width;
    t.height = h.height;
    t.row_base = by_rows ? h.origin_y : 0;
    t.item = h.item;

    Cache& c = cache();
    const bool shed = shedding();
    std::optional<std::uint64_t> hash;
    if (c.count > 1) {
        // A part's own shards are fewer than all: hashed only when it has
        // several. Shared rows are looked up by every band, in any shard.
        const std::uint64_t parts = PART >> 32;
        // With at least as many parts as shards, the part number alone picks the shard and the
        // hash would not be used. It is then worked out later, and only if the hint misses.
        if (by_rows || PART == 0 || parts < c.count) hash = key_hash(t.key);
        t.shard =
            by_rows ? static_cast<std::uint32_t>(*hash >> 32) & (c.count - 1) : shard_of(c.count, hash.value_or(0));
    }
    Slot& slot = c.shards[t.shard];
    // Held until the function returns, since replay_rows copies out of a block that another thread
    // could otherwise clear or write over.
    std::lock_guard lock(slot.lock);
    Shard& s = slot.shard;
    ++s.lookups;
    if (shed) {
        // The shard is emptied here and the plain ticket goes back, so the shape is drawn as if
        // nothing had been kept.
        if (s.is_ready()) s.clear(c);
        return t;
    }
    // Epochs start at 1 because an entry's `used` of 0 means it is not in use.
    if (s.epoch == 0) s.epoch = 1;
    if (!s.is_ready()) {
        if (s.no_memory || !s.ready(c)) return t;
    }
    if (h.strip_class == 0) {
        sat_add(s.whole_lookups);
        sat_add(WHOLE.lookups);
    }
    std::uint32_t* hint = h.shard_hints ? &(*h.shard_hints)[t.shard & 15] : nullptr;
    if (auto found = s.find(t.key, hash, hint ? *hint : std::numeric_limits<std::uint32_t>::max())) {
        const std::uint32_t i = *found;
        // The next shape is expected right after this one in the entry list.
        if (hint) *hint = i + 1;
        Entry& e = s.entries[i];
        t.entry = i;
        // The old stamp is read before it is overwritten: it tells whether this is the epoch's
        // first lookup of the entry.
        const std::uint32_t u0 = e.used;
        e.used = s.epoch;
        // Drawn again and kept by the frame's first lookup, and (shared rows)
        // by each other band of the frame once the entry is older than it:
        // their rows add up.
        const bool other_band = by_rows && e.first < s.epoch && e.asked_by != t.row_base;
        e.asked_by = t.row_base;
        // An entry made in epoch 5 and looked up again in epoch 6 asks for a record; a second
        // lookup from the same rows in epoch 6 does not. A shape seen in one epoch only thus never
        // has its strips stored.
        const Outcome again = u0 < s.epoch || other_band ? Outcome::Record : Outcome::Plain;
        // The shape was met before, but no strips have been stored for it.
        if (e.block == NO_BLOCK) {
            t.outcome = again;
            return t;
        }
        // An item kept at tile 3 and now at tile 5 moves by 8 pixels.
        const std::int64_t dx = (std::int64_t{t.tile_x} - e.tile_x) * TILE_PIXELS;
        const std::int64_t dy = (std::int64_t{t.tile_y} - e.tile_y) * TILE_PIXELS;
        // The rows this target wants, where the strips were kept.
        const std::int64_t from = std::int64_t{t.row_base} - dy, to = from + h.height;
        const bool rows = from >= e.rows_from && to <= e.rows_to;
        if (!rows || !moves_by(e, dx, dy, t)) {
            t.outcome = again;
            return t;
        }
        // Kept rows count from the picture's top when shared. Taking off row_base turns them into
        // rows of this target, so the strips come out from row 0.
        replay_rows(s.blocks[e.block].data.get() + e.start, e, dx, dy - t.row_base, h.height, strips, alphas);
        ++s.hits;
        if (h.strip_class == 0) sat_add(WHOLE.hits);
        t.outcome = Outcome::Found;
        return t;
    }
    // A full list takes no new shapes; the ticket then names no entry of this key, and keep()
    // finds nothing to store under.
    if (s.entries.size() >= s.limit) return t;
    Entry e;
    e.key = t.key;
    e.used = s.epoch;
    e.first = s.epoch;
    e.asked_by = t.row_base;
    e.whole = h.strip_class == 0;
    t.entry = static_cast<std::uint32_t>(s.entries.size());
    // Only the key is noted at first sight, without a block. The entry is added before the index
    // learns its number, so that the index does not point past the list.
    s.entries.push_back(e);
    s.index.insert(hash ? *hash : key_hash(t.key), t.entry, s.entries);
    return t;
}

namespace {

// What a keep holds whole: its rows, and the item's bounds in whole pixels
// around (columns of the picture, rows as kept).
struct Held {
    std::int64_t rows_from = 0, rows_to = 0;
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // True when the item lies wholly between the target's side edges, so that no strip was cut off
    // there and a move sideways is possible.
    bool columns = false;
};

Held held_of(const Ticket& t, std::span<const Strip> strips, std::size_t alphas, std::uint32_t alpha_base) {
    const std::int64_t ox = t.key.place[2], rb = t.row_base;
    Held h;
    bool known = false;
    if (t.item) {
        const auto& b = *t.item;
        // Values that are not finite or are very large are refused before the casts, as a float
        // outside the integer's range has no defined result there.
        if (std::isfinite(b[0]) && std::isfinite(b[1]) && std::isfinite(b[2]) && std::isfinite(b[3]) &&
            std::fabs(b[0]) < 1e9 && std::fabs(b[1]) < 1e9 && std::fabs(b[2]) < 1e9 && std::fabs(b[3]) < 1e9) {
            // Rounded outwards and moved into the picture: bounds from 10.2 to 19.5 in a target
            // with column origin 100 become 110 to 120.
            h.x0 = static_cast<std::int64_t>(std::floor(b[0])) + ox;
            h.y0 = static_cast<std::int64_t>(std::floor(b[1])) + rb;
            h.x1 = static_cast<std::int64_t>(std::ceil(b[2])) + ox;
            h.y1 = static_cast<std::int64_t>(std::ceil(b[3])) + rb;
            known = true;
        }
    }
    if (!known) {
        // The strips' extent a tile around stands for the item: nearer the
        // edges it may have been cut off.
        const Extent x = extent_of(strips, alphas, alpha_base);
        // Without bounds or strips, only the target's own rows are known to be held, here as empty
        // ones.
        if (!x.any) return {rb, rb + std::int64_t{t.height}, 0, 0, 0, 0, false};
        h.x0 = x.x0 - TILE_PIXELS + ox;
        h.y0 = x.y0 - TILE_PIXELS + rb;
        h.x1 = x.x1 + TILE_PIXELS + ox;
        h.y1 = x.y1 + TILE_PIXELS + rb;
    }
    h.columns = h.x0 - ox >= 0 && h.x1 - ox <= std::int64_t{t.width};
    // Rows the item does not reach are held whole too (empty).
    h.rows_from = h.y0 >= rb ? std::numeric_limits<std::int64_t>::min() : rb;
    // An item that ends inside the target has nothing below it, so its rows are held without end;
    // one that reaches past the bottom is held only to the target's last row.
    h.rows_to = h.y1 <= rb + std::int64_t{t.height} ? std::numeric_limits<std::int64_t>::max() : rb + t.height;
    return h;
}

// An entry's strips and coverage as kept (rows as kept, alpha indices from 0).
void load_entry(const Shard& s, const Entry& e, std::vector<Strip>& strips, std::vector<std::uint8_t>& alphas) {
    // Copies the entry unmoved, including its sentinel, for joining in keep(); replay_rows is the
    // one that moves and cuts.
    const std::uint32_t* w = s.blocks[e.block].data.get() + e.start;
    strips.resize(e.strips);
    for (std::uint32_t k = 0; k < e.strips; ++k) {
        strips[k].x = static_cast<std::uint16_t>(w[2 * k]);
        strips[k].y = static_cast<std::uint16_t>(w[2 * k] >> 16);
        strips[k].packed_alpha_idx_fill_gap = w[2 * k + 1];
    }
    alphas.resize(e.alpha_len);
    std::memcpy(alphas.data(), w + 2 * std::size_t{e.strips}, e.alpha_len);
}

// Appends `more` (a strip list ending in its sentinel) after the strips of
// `out` less their sentinel.
void append_rows(std::vector<Strip>& out, std::vector<std::uint8_t>& out_alphas, std::span<const Strip> more,
                 std::span<const std::uint8_t> more_alphas) {
    // A sentinel left in the middle would end the joined list early. The one that closes `more`
    // ends the result.
    if (!out.empty() && out.back().is_sentinel()) out.pop_back();
    const auto base = static_cast<std::uint32_t>(out_alphas.size());
    for (const Strip& st : more) {
        Strip n = st;
        // The new indices must count past the coverage already there: after 64 bytes, index 16
        // becomes 80. The fill-gap bit shares the word and is carried over apart.
        n.packed_alpha_idx_fill_gap =
            ((st.alpha_idx() + base) & Strip::ALPHA_IDX_MASK) | (st.packed_alpha_idx_fill_gap & Strip::FILL_GAP_BIT);
        out.push_back(n);
    }
    out_alphas.insert(out_alphas.end(), more_alphas.begin(), more_alphas.end());
}

// Kept per thread so their memory is reused from one keep to the next. keep() swaps the pairs, so
// neither holds anything of worth between calls.
thread_local std::vector<Strip> MADE_STRIPS, HAD_STRIPS;
thread_local std::vector<std::uint8_t> MADE_ALPHAS, HAD_ALPHAS;

}  // namespace

void keep(const Ticket& t, std::span<const Strip> strips, std::span<const std::uint8_t> alphas,
          std::size_t alpha_base) {
    Cache& c = cache();
    // An empty list has no sentinel to store, and a base beyond 32 bits cannot be taken off the
    // 32-bit indices.
    if (std::uint64_t{alpha_base} >= (std::uint64_t{1} << 32) || strips.empty() || t.shard >= c.count) return;
    const auto base = static_cast<std::uint32_t>(alpha_base);
    // Has to come before the strips are moved to picture rows, since held_of adds the row base
    // itself.
    Held held = held_of(t, strips, alphas.size(), base);
    // The strips in the rows as kept, alpha indices from 0.
    std::vector<Strip>& made = MADE_STRIPS;
    std::vector<std::uint8_t>& made_alphas = MADE_ALPHAS;
    made.resize(strips.size());
    for (std::size_t k = 0; k < strips.size(); ++k) {
        const Strip& st = strips[k];
        made[k].x = st.x;
        made[k].y = static_cast<std::uint16_t>(std::uint32_t{st.y} + static_cast<std::uint32_t>(t.row_base));
        made[k].packed_alpha_idx_fill_gap =
            ((st.alpha_idx() - base) & Strip::ALPHA_IDX_MASK) | (st.packed_alpha_idx_fill_gap & Strip::FILL_GAP_BIT);
    }
    made_alphas.assign(alphas.begin(), alphas.end());

    Slot& slot = c.shards[t.shard];
    std::lock_guard lock(slot.lock);
    Shard& s = slot.shard;
    // The shard may have been cleared between the lookup and this call; the strips are then simply
    // not kept.
    if (!s.is_ready()) return;
    std::uint32_t ei;
    // The ticket's number is a guess that a clear in between can make wrong, so it is used only if
    // the same key stands there, and a search follows otherwise.
    if (t.entry < s.entries.size() && s.entries[t.entry].used != 0 && s.entries[t.entry].key == t.key) {
        ei = t.entry;
    } else if (auto f = s.find(t.key, std::nullopt, std::numeric_limits<std::uint32_t>::max())) {
        ei = *f;
    } else {
        return;
    }

    // Another band's rows of this frame at this place: added to, when they meet.
    if (const Entry& had = s.entries[ei];
        had.block != NO_BLOCK && had.made == s.epoch && had.tile_x == t.tile_x && had.tile_y == t.tile_y) {
        // Rows meet when one range ends where the other starts: 0 to 64 kept and 64 to 128 new
        // join into 0 to 128. With a gap, an overlap or the same rows again, what is stored stays.
        const bool below = held.rows_from == had.rows_to, above = held.rows_to == had.rows_from;
        if (!below && !above) return;
        std::vector<Strip>& joined = HAD_STRIPS;
        std::vector<std::uint8_t>& joined_alphas = HAD_ALPHAS;
        load_entry(s, had, joined, joined_alphas);
        if (below) {
            append_rows(joined, joined_alphas, made, made_alphas);
            made.swap(joined);
            made_alphas.swap(joined_alphas);
        } else {
            // The upper rows have to come first in either case, because replay_rows takes a band
            // as one unbroken stretch of the list.
            append_rows(made, made_alphas, joined, joined_alphas);
        }
        held.rows_from = std::min(held.rows_from, had.rows_from);
        held.rows_to = std::max(held.rows_to, had.rows_to);
        held.x0 = std::min(held.x0, had.x0);
        held.y0 = std::min(held.y0, had.y0);
        held.x1 = std::max(held.x1, had.x1);
        held.y1 = std::max(held.y1, had.y1);
        // One band with the item cut off at a side makes the joined strips unfit to move sideways.
        held.columns = held.columns && had.columns;
    } else if (had.block != NO_BLOCK && had.made != s.epoch) {
        // Rows kept in an earlier frame that other bands of this one replayed
        // (moved here): added to this band's, so that they are not lost.
        const std::int64_t dx = (std::int64_t{t.tile_x} - had.tile_x) * TILE_PIXELS;
        const std::int64_t dy = (std::int64_t{t.tile_y} - had.tile_y) * TILE_PIXELS;
        constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
        constexpr auto highest = std::numeric_limits<std::int64_t>::max();
        // The lowest and highest values mean without end; adding a distance to them would lose
        // that meaning and could overflow.
        const std::int64_t from = had.rows_from == lowest ? lowest : had.rows_from + dy;
        const std::int64_t to = had.rows_to == highest ? highest : had.rows_to + dy;
        const std::int64_t top = t.row_base, bottom = top + std::int64_t{t.height};
        if (moves_by(had, dx, dy, t)) {
            // Applies when this band is cut at its top and the kept rows reach from above down to
            // it. For a band from 64 to 128 and kept rows 0 to 64, the rows 0 to 64 are saved.
            const bool above = held.rows_from == top && from < top && to >= top;
            const bool below = held.rows_to == bottom && to > bottom && from <= bottom;
            if (above || below) {
                const std::uint32_t* w = s.blocks[had.block].data.get() + had.start;
                std::vector<Strip>& joined = HAD_STRIPS;
                std::vector<std::uint8_t>& joined_alphas = HAD_ALPHAS;
                thread_local std::vector<Strip> part;
                thread_local std::vector<std::uint8_t> part_alphas;
                joined.clear();
                joined_alphas.clear();
                // Appends the kept rows from lo to hi, limited to what a 16-bit row can hold.
                // replay_rows answers rows counted from 0, so lo is taken off in the move and
                // added back to each strip.
                auto take = [&](std::int64_t lo, std::int64_t hi) {
                    lo = std::max<std::int64_t>(lo, 0);
                    hi = std::min<std::int64_t>(hi, 0xffff);
                    if (hi <= lo) return;
                    replay_rows(w, had, dx, dy - lo, static_cast<std::uint32_t>(hi - lo), part, part_alphas);
                    for (Strip& st : part) st.y = static_cast<std::uint16_t>(st.y + lo);
                    if (!part.empty()) append_rows(joined, joined_alphas, part, part_alphas);
                };
                if (above) take(from, top);
                // Rows above, this band's own, then those below: the order of the calls keeps the
                // list sorted by row.
                append_rows(joined, joined_alphas, made, made_alphas);
                if (below) take(bottom, to);
                made.swap(joined);
                made_alphas.swap(joined_alphas);
                // Kept rows are a picture's: 0 to 65535.
                if (above) held.rows_from = from == lowest ? lowest : std::max<std::int64_t>(from, 0);
                if (below) held.rows_to = to == highest ? highest : std::min<std::int64_t>(to, 0xffff);
            }
        }
    }
    // Two words a strip, and the coverage bytes rounded up to whole words: 3 strips with 33 bytes
    // take 6 + 9 = 15.
    const std::uint64_t words = (made_alphas.size() + 3) / 4 + 2 * std::uint64_t{made.size()};
    if (words > MAX_ITEM_WORDS) return;
    const auto w = static_cast<std::uint32_t>(words);
    std::optional<std::uint32_t> target;
    // Kept again in their own place when they fit: an item redrawn at
    // another tile, or with another band's rows, leaves no dead words.
    const Entry& had = s.entries[ei];
    const bool in_place = had.block < s.blocks.size() && s.blocks[had.block].data && w <= had.room;
    if (in_place) target = had.block;
    // The second choice is to append to the block being filled, if enough words are left at its
    // end.
    if (!target && s.current < s.blocks.size() && s.blocks[s.current].data &&
        s.blocks[s.current].len + w <= BLOCK_WORDS)
        target = s.current;
    if (!target) {
        for (std::uint32_t b = 0; b < s.blocks.size(); ++b) {
            // The third is a block whose live words have dropped to 0: no entry's words are
            // counted there, so it is written again from its start.
            if (s.blocks[b].data && s.blocks[b].live == 0) {
                s.blocks[b].len = 0;
                s.current = b;
                target = b;
                break;
            }
        }
    }
    if (!target) {
        if (!c.admit()) return;
        const std::uint64_t charge = table_size(c.cap(), c.count).charge;
        const std::uint64_t cap = c.cap();
        std::uint64_t bb = c.block_bytes.load(std::memory_order_relaxed);
        do {
            // The tables of all shards are set aside even if some are not made yet: with a 32 MiB
            // cap and 16 shards that is 4456704 bytes, which leaves 29097728 for blocks. The space
            // is claimed by the swap before it is allocated, so threads in different shards cannot
            // pass the cap together.
            if (bb + c.count * charge + BLOCK_BYTES > cap) return;
        } while (!c.block_bytes.compare_exchange_weak(bb, bb + BLOCK_BYTES, std::memory_order_relaxed));
        c.bytes.fetch_add(BLOCK_BYTES, std::memory_order_relaxed);
        s.bytes += BLOCK_BYTES;
        // A slot without data is filled before the list of blocks grows.
        std::uint32_t b = 0;
        while (b < s.blocks.size() && s.blocks[b].data) ++b;
        std::unique_ptr<std::uint32_t[]> data;
        if (!testing_detail::FAIL_BLOCKS.load(std::memory_order_relaxed))
            data.reset(new (std::nothrow) std::uint32_t[BLOCK_WORDS]);
        bool slot_ok = data != nullptr;
        if (slot_ok && b == s.blocks.size()) {
            try {
                s.blocks.emplace_back();
            } catch (const std::bad_alloc&) {
                slot_ok = false;
            }
        }
        // Undoes the claim in all three counts when either the block or its place in the list
        // could not be allocated.
        if (!slot_ok) {
            take(c.block_bytes, BLOCK_BYTES);
            take(c.bytes, BLOCK_BYTES);
            s.bytes = s.bytes >= BLOCK_BYTES ? s.bytes - BLOCK_BYTES : 0;
            return;
        }
        Block& blk = s.blocks[b];
        blk.data = std::move(data);
        blk.len = 0;
        blk.live = 0;
        s.current = b;
        target = b;
    }

    Block& blk = s.blocks[*target];
    const std::uint32_t start = in_place ? had.start : blk.len;
    std::uint32_t* out = blk.data.get() + start;
    for (std::size_t k = 0; k < made.size(); ++k) {
        out[2 * k] = std::uint32_t{made[k].x} | std::uint32_t{made[k].y} << 16;
        out[2 * k + 1] = made[k].packed_alpha_idx_fill_gap;
    }
    std::uint32_t* a = out + 2 * made.size();
    const std::size_t aw = (made_alphas.size() + 3) / 4;
    // The last word is cleared first, because the copy may fill only some of its bytes: 33 bytes
    // leave three of the ninth word unwritten.
    if (aw) a[aw - 1] = 0;
    std::memcpy(a, made_alphas.data(), made_alphas.size());
    Entry& e = s.entries[ei];
    // Only a new place uses up words. The place left behind is taken off its block's live count,
    // which lets that block be used again once it reaches 0; a rewrite in place keeps the room
    // first given.
    if (!in_place) {
        blk.len += w;
        blk.live += w;
        if (e.block != NO_BLOCK && e.block < s.blocks.size()) {
            Block& old = s.blocks[e.block];
            old.live = old.live >= e.words() ? old.live - e.words() : 0;
        }
        e.room = w;
    }
    e.used = s.epoch;
    e.block = *target;
    e.start = start;
    e.strips = static_cast<std::uint32_t>(made.size());
    e.alpha_len = static_cast<std::uint32_t>(made_alphas.size());
    e.tile_x = t.tile_x;
    e.tile_y = t.tile_y;
    // Marks the strips as this epoch's, so that the next band joins its rows to them instead of
    // treating them as an older frame's.
    e.made = s.epoch;
    e.rows_from = held.rows_from;
    e.rows_to = held.rows_to;
    e.x0 = held.x0;
    e.y0 = held.y0;
    e.x1 = held.x1;
    e.y1 = held.y1;
    e.columns = held.columns;
    if (t.whole) sat_add(WHOLE.stores);
}

void release() {
    Cache* c = find_cache();
    if (!c) return;
    // Shards are locked one at a time, so drawing can go on in the others, and may fill again a
    // shard already passed.
    for (std::uint32_t i = 0; i < c->count; ++i) {
        std::lock_guard lock(c->shards[i].lock);
        Shard& s = c->shards[i].shard;
        if (s.has_anything()) s.clear(*c);
    }
}

// ---- whole-frame counts ------------------------------------------------------------

PartScope::PartScope(std::size_t index, std::size_t parts) : previous_(PART) {
    // The index is stored plus one, so that part 0 differs from no part. An index out of range or
    // too many parts counts as no part.
    PART = index < parts && parts <= 0xFFFFFFFFu ? std::uint64_t{parts} << 32 | (index + 1) : 0;
}

PartScope::~PartScope() { PART = previous_; }

std::uint32_t shard_of(std::uint32_t count, std::uint64_t hash) {
    const auto hashed = static_cast<std::uint32_t>(hash >> 32);
    if (PART == 0 || count <= 1) return hashed & (count - 1);
    const auto index = static_cast<std::uint32_t>(PART) - 1;
    const auto parts = static_cast<std::uint32_t>(PART >> 32);
    // Parts at least as many as shards share them in turn; fewer get a run
    // of shards each (a power of two), chosen within by hash.
    const std::uint32_t run = parts >= count ? 1 : count / std::bit_ceil(parts);
    // With 16 shards and 3 parts, the parts round up to 4 and each gets a run of 4: part 2 uses
    // shards 8 to 11. With 20 parts the run is 1, and part 17 shares shard 1 with part 1.
    return (index * run + (hashed & (run - 1))) & (count - 1);
}

WholeTally take_whole() { return std::exchange(WHOLE, WholeTally{}); }

void flush_whole() {
    // The tally is emptied even if no sink is set, so counts made without one are dropped and do
    // not reach a later sink.
    const WholeTally t = take_whole();
    if (t.lookups == 0 || !SINK) return;
    SINK->lookups.fetch_add(t.lookups, std::memory_order_relaxed);
    SINK->hits.fetch_add(t.hits, std::memory_order_relaxed);
    SINK->stores.fetch_add(t.stores, std::memory_order_relaxed);
}

// The sink before this one is held and put back at the end, so sinks can be nested on a thread.
Sink::Sink(std::shared_ptr<WholeCounts> counts) : previous_(std::exchange(SINK, std::move(counts))) {}
Sink::~Sink() { SINK = std::move(previous_); }
std::shared_ptr<WholeCounts> current_sink() { return SINK; }

// ---- statistics ------------------------------------------------------------------

std::uint64_t bytes() {
    const Cache* c = find_cache();
    return c ? c->bytes.load() : 0;
}

Stats stats() {
    Stats st;
    Cache* c = find_cache();
    if (!c) return st;
    st.bytes = c->bytes.load();
    st.block_bytes = c->block_bytes.load();
    st.cap = c->cap_if_known();
    st.shards = c->count;
    for (std::uint32_t i = 0; i < c->count; ++i) {
        std::lock_guard lock(c->shards[i].lock);
        const Shard& s = c->shards[i].shard;
        // Dead entries still take a place in the list and are not counted. As shards are locked in
        // turn, the sums need not describe a single moment while others draw.
        st.entries += s.entries.size() - s.dead;
        for (const Entry& e : s.entries)
            if (e.used != 0 && e.block != NO_BLOCK) ++st.kept_entries;
        for (const Block& b : s.blocks) {
            if (b.data) ++st.blocks;
            st.live_words += b.live;
        }
    }
    return st;
}

void testing::reset(std::uint32_t shards, std::uint64_t memory) {
    std::lock_guard lock(MAKE_LOCK);
    // The old cache is destroyed here, so no other thread may be using it or hold a reference from
    // cache().
    delete CACHE.exchange(new Cache(shards));
    SYSTEM_MEMORY.store(memory);
    SHORT.store(false);
    // Clears the calling thread's tally only; those of other threads stay.
    WHOLE = {};
    testing_detail::FAIL_LISTS.store(false);
    testing_detail::FAIL_BLOCKS.store(false);
}

}  // namespace pennon_render_software::strip_cache
