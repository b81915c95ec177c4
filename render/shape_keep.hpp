#pragma once
// Distilled shapes kept process-wide across movies. Games load many movies
// with the same shape tags; a later movie drawing an identical tag takes the
// kept paths instead of distilling them again. The store is sized from the
// machine's memory, is off under 3.5 GiB and while memory is short, and evicts
// the least recently used shapes.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/clock.hpp"
#include "render/shape_distill.hpp"
#include "swf/types/shape.hpp"

namespace pennon_render {

// A shape tag's bytes (a view into the movie) and the two descriptor bytes
// stored with it. Tags match when all three are equal.
struct ShapeTag {
    std::span<const std::uint8_t> bytes;
    std::uint8_t descriptor0 = 0;
    std::uint8_t descriptor1 = 0;

    std::uint64_t key() const;
};

// A distilled shape with its own copies of the tag bytes, the commands and the
// styles; immutable and shared between threads once made.
class CachedShape {
public:
    // A kept copy of a freshly distilled shape, command lists trimmed to length.
    static std::shared_ptr<const CachedShape> make(const ShapeTag& tag, const DistilledShape& shape);

    CachedShape(const CachedShape&) = delete;
    CachedShape& operator=(const CachedShape&) = delete;

    // The kept shape; its paths point at the kept styles.
    const DistilledShape& distilled() const { return shape_; }
    // Accounted size: tag bytes + 28 a command + 5 a gradient record + 104 a path + 88.
    std::uint64_t bytes() const { return bytes_; }
    bool matches(const ShapeTag& tag) const;

private:
    CachedShape() = default;

    std::vector<std::uint8_t> tag_;
    std::uint8_t descriptor0_ = 0;
    std::uint8_t descriptor1_ = 0;
    // One style copy per path, sized once so the paths' pointers stay valid.
    std::vector<swf::types::FillStyle> fills_;
    std::vector<swf::types::LineStyle> lines_;
    DistilledShape shape_;
    std::uint64_t bytes_ = 0;
};

namespace shape_cache {

// Bytes of the machine's memory, 0 until set.
inline std::atomic<std::uint64_t> SYSTEM_MEMORY{0};
// Memory is short now (set and cleared by the renderer that watches it).
inline std::atomic<bool> SHORT{false};

// The store's limit for a machine of `memory` bytes (0: off).
std::uint64_t limit_for(std::uint64_t memory);

namespace store {
struct Entry {
    std::shared_ptr<const CachedShape> shape;
    std::uint64_t last_use = 0;
};
struct Store {
    std::mutex lock;
    std::unordered_map<std::uint64_t, Entry> map;
    std::uint64_t held = 0;
    std::uint64_t tick = 0;
    std::uint64_t hits = 0;
    std::uint64_t lookups = 0;
    std::optional<pennon_platform::Instant> last_stats;
};
extern Store STORE;
}  // namespace store

// Sets the machine's memory; a lower limit evicts down to it.
void set_system_memory(std::uint64_t bytes);
// The kept shape under `key` when its tag matches `tag`.
std::shared_ptr<const CachedShape> lookup(std::uint64_t key, const ShapeTag& tag);
// Keeps the shape, or drops it when the store is off or the shape too big.
void insert(std::uint64_t key, std::shared_ptr<const CachedShape> shape);
// Held bytes.
std::uint64_t held();
// Empties the store (hits, lookups and the tick stay).
void release();

}  // namespace shape_cache

}  // namespace pennon_render
