/*
 * Keeps converted shapes in a process-wide store so that the same definition needn't be converted
 * again. A tag's bytes are hashed to a key; lookup() finds an entry by key and then compares the
 * whole tag, and insert() adds a deep copy built by CachedShape::make(). System memory sets the
 * byte limit, and the least recently used entries go first when it is passed. Store state is
 * touched under one lock, while logging and the release of dropped shapes are kept outside it.
 */
#include "render/shape_keep.hpp"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <tuple>
#include <utility>

#include "memory/memory_log.hpp"

namespace pennon_render {

namespace {

constexpr const char* kShapeKeepLog = "pennon_render::shape_cache";
using pennon_memory::memory_log::Level;
constexpr std::uint64_t K = 0x517cc1b727220a95ull;
constexpr std::uint64_t MiB = std::uint64_t{1} << 20;
constexpr std::uint64_t GiB = std::uint64_t{1} << 30;

double mb(std::uint64_t bytes) { return static_cast<double>(bytes) / static_cast<double>(MiB); }

// Builds the word byte by byte, so the result doesn't depend on the machine's byte order or
// alignment. `n` must be at most 8; 0 gives 0.
std::uint64_t le64(const std::uint8_t* p, std::size_t n) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t{p[i]} << (8 * i);
    return v;
}

std::uint64_t gradient_records(const swf::types::FillStyle& f) {
    if (auto* g = f.get_if<swf::types::LinearGradient>()) return g->gradient.records.size();
    if (auto* g = f.get_if<swf::types::RadialGradient>()) return g->gradient.records.size();
    if (auto* g = f.get_if<swf::types::FocalGradient>()) return g->gradient.records.size();
    return 0;
}

}  // namespace

// Hashes 8 bytes at a time, then the remaining 0 to 7: 19 bytes make two full words and a tail of
// 3. The length is mixed in at the start because a tail ending in zero bytes would otherwise read
// the same as a shorter one.
std::uint64_t ShapeTag::key() const {
    std::uint64_t h = (std::uint64_t{descriptor0} | (std::uint64_t{descriptor1} << 8) |
                       (static_cast<std::uint64_t>(bytes.size()) << 16)) *
                      K;
    std::size_t full = bytes.size() / 8 * 8;
    for (std::size_t i = 0; i < full; i += 8) h = (std::rotl(h, 5) ^ le64(bytes.data() + i, 8)) * K;
    return (std::rotl(h, 5) ^ le64(bytes.data() + full, bytes.size() - full)) * K;
}

std::shared_ptr<const CachedShape> CachedShape::make(const ShapeTag& tag, const DistilledShape& shape) {
    std::shared_ptr<CachedShape> kept(new CachedShape());
    kept->tag_.assign(tag.bytes.begin(), tag.bytes.end());
    kept->descriptor0_ = tag.descriptor0;
    kept->descriptor1_ = tag.descriptor1;
    std::size_t fills = 0, lines = 0;
    for (const auto& p : shape.paths) (p.kind == DistilledPath::Kind::Fill ? fills : lines) += 1;
    // The paths will point into these vectors, so they must not regrow while being filled. The
    // counts go by kind but the copying goes by which pointer is set, so a path may set only the
    // pointer that fits its kind.
    kept->fills_.reserve(fills);
    kept->lines_.reserve(lines);

    std::uint64_t commands = 0, gradients = 0;
    DistilledShape& out = kept->shape_;
    out.shape_bounds = shape.shape_bounds;
    out.edge_bounds = shape.edge_bounds;
    out.id = shape.id;
    out.paths.reserve(shape.paths.size());
    for (const auto& p : shape.paths) {
        DistilledPath q;
        q.kind = p.kind;
        q.winding_rule = p.winding_rule;
        q.is_closed = p.is_closed;
        q.commands.assign(p.commands.begin(), p.commands.end());  // exact length
        if (p.fill_style != nullptr) {
            // Points the copy at its own style, so the kept shape doesn't depend on the lifetime
            // of the source definition.
            q.fill_style = &kept->fills_.emplace_back(*p.fill_style);
            gradients += gradient_records(*p.fill_style);
        }
        if (p.line_style != nullptr) {
            q.line_style = &kept->lines_.emplace_back(*p.line_style);
            gradients += gradient_records(p.line_style->fill_style);
        }
        commands += q.commands.size();
        out.paths.push_back(std::move(q));
    }
    // An estimate, fixed here because the store adds it on insert and subtracts it on removal. A
    // 40-byte tag with one path, 10 commands and no gradients counts as 40 + 280 + 104 + 88 = 512.
    kept->bytes_ = kept->tag_.size() + 28 * commands + 5 * gradients + 104 * shape.paths.size() + 88;
    return kept;
}

// Settles key collisions: two tags may hash alike, but only an identical one matches.
bool CachedShape::matches(const ShapeTag& tag) const {
    return descriptor0_ == tag.descriptor0 && descriptor1_ == tag.descriptor1 && tag_.size() == tag.bytes.size() &&
           std::equal(tag_.begin(), tag_.end(), tag.bytes.begin());
}

namespace shape_cache {

namespace store {
// The map, the byte count and the use counters are read and changed only with its lock held.
Store STORE;
}  // namespace store

namespace {

using Dropped = std::vector<std::shared_ptr<const CachedShape>>;

// The threshold is 3.5 GiB, the same as where limit_for() starts to return 0; the two have to
// agree.
bool off(std::uint64_t memory) { return SHORT.load(std::memory_order_relaxed) || memory < GiB * 7 / 2; }

// Least recently used first (key on ties) while held bytes exceed `target`.
// The shapes go to `dropped`, released after the lock.
void evict(store::Store& s, std::uint64_t target, Dropped& dropped) {
    if (s.held <= target) return;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> order;
    order.reserve(s.map.size());
    for (const auto& [key, e] : s.map) order.emplace_back(e.last_use, key);
    std::sort(order.begin(), order.end());
    for (const auto& [use, key] : order) {
        if (s.held <= target) break;
        auto it = s.map.find(key);
        // The size has to be read before the next line moves the shape out of the entry.
        s.held -= it->second.shape->bytes();
        dropped.push_back(std::move(it->second.shape));
        s.map.erase(it);
    }
}

}  // namespace

std::uint64_t limit_for(std::uint64_t memory) {
    if (memory < GiB * 7 / 2) return 0;
    if (memory < GiB * 9 / 2) return 8 * MiB;
    if (memory < GiB * 7) return 24 * MiB;
    return 64 * MiB;
}

void set_system_memory(std::uint64_t bytes) {
    // Setting the same amount again does nothing, so it neither logs nor takes the lock.
    if (SYSTEM_MEMORY.exchange(bytes) == bytes) return;
    std::uint64_t limit = limit_for(bytes);
    pennon_memory::memory_log::say(Level::Info, kShapeKeepLog, "Shapes kept across movies: up to {} MB", limit / MiB);
    // Declared before the lock guard so that it is destroyed after it: the shapes are then freed
    // with the lock already released.
    Dropped dropped;
    std::lock_guard lock(store::STORE.lock);
    evict(store::STORE, limit, dropped);
}

std::shared_ptr<const CachedShape> lookup(std::uint64_t key, const ShapeTag& tag) {
    if (off(SYSTEM_MEMORY.load(std::memory_order_relaxed))) return nullptr;
    std::shared_ptr<const CachedShape> found;
    std::optional<std::tuple<std::size_t, std::uint64_t, std::uint64_t, std::uint64_t>> stats;
    {
        auto& s = store::STORE;
        std::lock_guard lock(s.lock);
        s.lookups += 1;
        s.tick += 1;
        auto it = s.map.find(key);
        // A matching key with a different tag counts as a miss, and the entry keeps its old place
        // in the eviction order.
        if (it != s.map.end() && it->second.shape->matches(tag)) {
            it->second.last_use = s.tick;
            s.hits += 1;
            found = it->second.shape;
        }
        auto now = pennon_platform::now();
        // The figures are copied under the lock and logged after it. The first lookup reports too,
        // as no time is set yet.
        if (!s.last_stats || now - *s.last_stats >= std::chrono::seconds(30)) {
            s.last_stats = now;
            stats.emplace(s.map.size(), s.held, s.hits, s.lookups);
        }
    }
    if (stats) {
        auto [entries, held, hits, lookups] = *stats;
        pennon_memory::memory_log::say(Level::Info, kShapeKeepLog,
                                       "Shapes kept across movies: {} ({:.1f} MB), {} of {} found", entries, mb(held),
                                       hits, lookups);
    }
    return found;
}

void insert(std::uint64_t key, std::shared_ptr<const CachedShape> shape) {
    std::uint64_t limit = limit_for(SYSTEM_MEMORY.load(std::memory_order_relaxed));
    // One shape may take at most a quarter of the limit, for example 16 MiB of 64, so that a
    // single huge one can't push out the rest.
    if (shape == nullptr || off(SYSTEM_MEMORY.load(std::memory_order_relaxed)) || shape->bytes() > limit / 4) return;
    Dropped dropped;
    auto& s = store::STORE;
    std::lock_guard lock(s.lock);
    // Counted before the shape is moved into the map below.
    s.held += shape->bytes();
    s.tick += 1;
    auto [it, fresh] = s.map.try_emplace(key);
    if (!fresh) {
        // An entry under the same key is replaced, so its bytes come off the total.
        s.held -= it->second.shape->bytes();
        dropped.push_back(std::move(it->second.shape));
    }
    it->second = {std::move(shape), s.tick};
    // Goes down to three quarters, 48 of 64 MiB, so that the next inserts don't each have to
    // evict. The new shape has the latest tick and fits in a quarter, so it survives.
    if (s.held > limit) evict(s, limit / 4 * 3, dropped);
}

std::uint64_t held() {
    std::lock_guard lock(store::STORE.lock);
    return store::STORE.held;
}

void release() {
    // Takes over the whole map by a swap and outlives the inner block, so the shapes are freed
    // without holding up other threads. Shapes still held by callers of lookup() live on.
    std::unordered_map<std::uint64_t, store::Entry> gone;
    std::uint64_t bytes = 0;
    {
        auto& s = store::STORE;
        std::lock_guard lock(s.lock);
        if (s.map.empty()) return;
        gone.swap(s.map);
        bytes = std::exchange(s.held, 0);
    }
    pennon_memory::memory_log::say(Level::Info, kShapeKeepLog, "Shapes kept across movies let go of: {} ({:.1f} MB)",
                                   gone.size(), mb(bytes));
}

}  // namespace shape_cache

}  // namespace pennon_render
