/*
 * Buffers handed to give_surface and give_plane wait in a pool's list in the order they came, and
 * leave by a take, by eviction for a newer one, by age or by a trim. Each pool counts its own
 * bytes under its lock, and KEPT is changed beside each change of those counts, so it follows the
 * sum of both. The limits are worked out anew at each give: once a hold or join opens, returned
 * buffers are freed at once, while those already idle stay until something takes, trims or ages
 * them.
 */
#include "render/software/backend/scratch.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "strata/cpu/keep.hpp"

namespace pennon_render_software::scratch {

namespace {

constexpr const char* kScratchLog = "pennon_render_software::scratch";

// A failed exchange reloads v, so the difference is worked out again from the current count. It
// stops at 0 instead of wrapping to a huge number.
void kept_sub(std::uint64_t n) noexcept {
    std::uint64_t v = KEPT.load();
    while (!KEPT.compare_exchange_weak(v, v > n ? v - n : 0)) {}
}

}  // namespace

Limits limits_for(std::uint64_t ram) {
    // An unset SYSTEM_MEMORY of 0 lands here too, so nothing is kept until the RAM is known.
    if (ram < LOW_RAM) return {};
    if (ram < MID_RAM) return {64 * MIB, 32 * MIB, 24 * MIB, 32 * MIB};
    return {88 * MIB, 48 * MIB, 32 * MIB, 32 * MIB};
}

Limits limits() {
    // One open hold or join is enough to bring all four limits to 0.
    if (SHORT_HOLDS.load() != 0 || JOINS.load() != 0) return {};
    return limits_for(SYSTEM_MEMORY.load());
}

template <class T>
std::optional<std::vector<T>> Pool<T>::take(std::size_t need, Instant now) {
    std::vector<T> buffer;
    {
        std::lock_guard guard(lock_);
        // Noted before the search, so a pool that is asked but has nothing fitting still counts as
        // in use.
        last_take_ = now;
        const std::size_t ceiling = std::max<std::size_t>(need, 4096);
        auto best = idle_.end();
        for (auto it = idle_.begin(); it != idle_.end(); ++it) {
            const std::size_t cap = it->buffer.capacity();
            // For need = 1000 the ceiling is 4096, so capacities from 1000 to 16387 pass; 16388 /
            // 4 = 4097 is too large to spend on it.
            if (cap < need || cap / 4 > ceiling) continue;
            if (best == idle_.end() || cap < best->buffer.capacity()) best = it;
        }
        if (best == idle_.end()) return std::nullopt;
        buffer = std::move(best->buffer);
        bytes_ -= best->bytes;
        kept_sub(best->bytes);
        idle_.erase(best);
    }
    // Within the capacity: no reallocation, only the tail beyond the old length
    // is zeroed.
    buffer.resize(need);
    return buffer;
}

template <class T>
std::uint64_t Pool<T>::free_oldest_locked(std::uint64_t limit) {
    std::uint64_t freed = 0;
    while (bytes_ > limit && !idle_.empty()) {
        const std::uint64_t b = idle_.front().bytes;
        idle_.pop_front();
        bytes_ -= b;
        kept_sub(b);
        freed += b;
    }
    return freed;
}

template <class T>
void Pool<T>::give(std::vector<T> buffer, std::uint64_t limit) {
    // Counted by capacity, not size, as that is the memory an idle buffer holds.
    const std::uint64_t b = static_cast<std::uint64_t>(buffer.capacity()) * sizeof(T);
    // The second test also keeps limit - b below from wrapping. With a limit of 64 MiB and a
    // buffer of 10, the older entries are cut to 54 first.
    if (b == 0 || b > limit) return;  // freed on leaving
    std::lock_guard guard(lock_);
    free_oldest_locked(limit - b);
    idle_.push_back(Entry{std::move(buffer), b, frames_});
    bytes_ += b;
    KEPT.fetch_add(b);
}

template <class T>
void Pool<T>::idle(Instant now) {
    std::lock_guard guard(lock_);
    if (last_take_ && now < *last_take_ + IDLE_AFTER) return;
    free_oldest_locked(0);
}

template <class T>
void Pool<T>::end_frame(Instant now) {
    std::lock_guard guard(lock_);
    ++frames_;
    // The test of idle() is written out because lock_ is already held, and a std::mutex can't be
    // locked twice by one thread.
    if (!last_take_ || now >= *last_take_ + IDLE_AFTER) free_oldest_locked(0);
    for (auto it = idle_.begin(); it != idle_.end();) {
        // An entry stamped at frame 10 goes when the count reaches 71.
        if (frames_ - it->stamp >= MAX_AGE_FRAMES) {
            bytes_ -= it->bytes;
            kept_sub(it->bytes);
            it = idle_.erase(it);
        } else {
            ++it;
        }
    }
}

template <class T>
std::uint64_t Pool<T>::trim(std::uint64_t limit) {
    std::lock_guard guard(lock_);
    return free_oldest_locked(limit);
}

template <class T>
std::uint64_t Pool<T>::bytes() {
    std::lock_guard guard(lock_);
    return bytes_;
}

template <class T>
std::uint64_t Pool<T>::frames() {
    std::lock_guard guard(lock_);
    return frames_;
}

template <class T>
std::size_t Pool<T>::entries() {
    std::lock_guard guard(lock_);
    return idle_.size();
}

// The member bodies are in this source file, so other files can link only against the element
// types instantiated here.
template class Pool<std::uint8_t>;
template class Pool<float>;

Pool<std::uint8_t> PIXELS;
Pool<float> PLANES;

std::optional<std::vector<std::uint8_t>> surface(std::uint32_t width, std::uint32_t height) {
    // For widths that pass the check below this can't wrap: under 2^29 times under 2^32 times 4
    // stays below 2^63.
    const std::uint64_t need = std::uint64_t{width} * height * 4;
    if (width == 0 || height == 0) return std::nullopt;
    if (width >= (1u << 29) || need > SIZE_MAX) return std::nullopt;
    return PIXELS.take(static_cast<std::size_t>(need), std::chrono::steady_clock::now());
}

void give_surface(std::vector<std::uint8_t> pixels) { PIXELS.give(std::move(pixels), limits().parts); }

std::vector<float> planes(std::size_t n) {
    if (auto kept = PLANES.take(n, std::chrono::steady_clock::now())) return std::move(*kept);
    return std::vector<float>(n, 0.0f);
}

void give_plane(std::vector<float> plane) { PLANES.give(std::move(plane), limits().planes); }

template <>
void Held<std::uint8_t>::give() noexcept {
    // Clearing held_ afterwards makes a second call do nothing, so a buffer goes back once at
    // most.
    if (held_) give_surface(std::move(buffer_));
    held_ = false;
}

template <>
void Held<float>::give() noexcept {
    if (held_) give_plane(std::move(buffer_));
    held_ = false;
}

namespace {
// Never deleted, so the mutex stays usable while other statics are destroyed at exit.
std::mutex& applying() {
    static auto* m = new std::mutex();
    return *m;
}

struct StripsSeen {
    std::mutex lock;
    std::optional<std::pair<std::uint64_t, Instant>> seen;
};
StripsSeen& strips_seen() {
    static auto* s = new StripsSeen();
    return *s;
}
}  // namespace

void apply() {
    // Reading the limits and trimming to them is one step under this lock; otherwise a slower
    // caller could set an older strip limit last.
    std::lock_guard guard(applying());
    const Limits l = limits();
    PIXELS.trim(l.parts);
    PLANES.trim(l.planes);
    strata_cpu::keep::pool::set_limit(l.strips);
}

void set_system_memory(std::uint64_t bytes) {
    SYSTEM_MEMORY.store(bytes);
    apply();
    const Limits l = limits_for(bytes);
    PENNON_INFO(kScratchLog,
                "Raster scratch kept across frames: up to {} MB of parts, {} MB of blur planes, {} MB of strips and {} "
                "MB of GPU command lists (none while memory is short or a room join is open)",
                l.parts / MIB, l.planes / MIB, l.strips / MIB, l.gpu_lists / MIB);
}

std::uint64_t release() {
    std::uint64_t freed = PIXELS.trim(0);
    freed += PLANES.trim(0);
    freed += strata_cpu::keep::release();
    return freed;
}

void idle(Instant now) {
    PIXELS.idle(now);
    PLANES.idle(now);
    StripsSeen& s = strips_seen();
    std::lock_guard guard(s.lock);
    const std::uint64_t takes = strata_cpu::keep::pool::takes();
    // The strip pool is watched through its count of takes: a changed count restarts the clock. If
    // it reads 40 now and still 40 two seconds later, the strips are released.
    if (!s.seen || s.seen->first != takes) {
        s.seen.emplace(takes, now);
    } else if (now >= s.seen->second + IDLE_AFTER && strata_cpu::keep::pool::bytes() != 0) {
        strata_cpu::keep::release();
    }
}

void end_frame(Instant now) {
    PIXELS.end_frame(now);
    PLANES.end_frame(now);
    if (PIXELS.frames() % 60 == 0) {
        PENNON_DEBUG(kScratchLog, "Raster scratch kept: parts {:.1} MB, blur planes {:.1} MB, strips {:.1} MB",
                     static_cast<double>(PIXELS.bytes()) / MIB, static_cast<double>(PLANES.bytes()) / MIB,
                     static_cast<double>(strata_cpu::keep::pool::bytes()) / MIB);
    }
}

}  // namespace pennon_render_software::scratch
