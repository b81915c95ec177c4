#pragma once
// Raster scratch memory: part surfaces and blur planes given back after use are
// kept in two process-wide pools and handed out again to the next request that
// fits, within limits set by the machine's memory. Pools age by frames and by
// time, and keep nothing while memory is short.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace pennon_render_software::scratch {

using Instant = std::chrono::steady_clock::time_point;

inline constexpr std::uint64_t MIB = 1u << 20;
inline constexpr std::uint64_t LOW_RAM = 4'831'838'208;  // 4.5 GiB
inline constexpr std::uint64_t MID_RAM = 7'516'192'768;  // 7 GiB
inline constexpr std::uint64_t MAX_AGE_FRAMES = 61;      // frames since give-back that free an entry
inline constexpr auto IDLE_AFTER = std::chrono::seconds(2);

// Bytes held idle by both pools together.
inline constinit std::atomic<std::uint64_t> KEPT{0};
// The machine's RAM in bytes; 0 until set.
inline constinit std::atomic<std::uint64_t> SYSTEM_MEMORY{0};
// Open "memory is short" holds and open room joins.
inline constinit std::atomic<std::uint32_t> SHORT_HOLDS{0};
inline constinit std::atomic<std::uint32_t> JOINS{0};

struct Limits {
    std::uint64_t parts = 0;
    std::uint64_t planes = 0;
    std::uint64_t strips = 0;
    std::uint64_t gpu_lists = 0;
    bool operator==(const Limits&) const = default;
};

// The limits for this much RAM, holds and joins left out.
Limits limits_for(std::uint64_t ram);
// The limits now.
Limits limits();

// Idle buffers of one element type, oldest first, behind their own lock.
template <class T>
class Pool {
public:
    // The smallest idle buffer of at least `need` elements and at most about
    // four times max(need, 4096), sized to `need` (new elements zeroed, old ones
    // kept); on equal capacities the oldest. Notes the take's time.
    std::optional<std::vector<T>> take(std::size_t need, Instant now);

    // Keeps the buffer within `limit` bytes, evicting the oldest entries for it;
    // frees it when it is empty or alone exceeds the limit.
    void give(std::vector<T> buffer, std::uint64_t limit);

    // Frees everything when nothing was taken for two seconds (or ever).
    void idle(Instant now);

    // One frame's ageing: counts the frame, runs idle, frees entries given back
    // 61 or more frames ago.
    void end_frame(Instant now);

    // Frees the oldest entries until at most `limit` bytes remain; bytes freed.
    std::uint64_t trim(std::uint64_t limit);

    std::uint64_t bytes();
    std::uint64_t frames();
    std::size_t entries();

private:
    struct Entry {
        std::vector<T> buffer;
        std::uint64_t bytes;
        std::uint64_t stamp;
    };
    std::uint64_t free_oldest_locked(std::uint64_t limit);

    std::mutex lock_;
    std::list<Entry> idle_;
    std::optional<Instant> last_take_;
    std::uint64_t bytes_ = 0;
    std::uint64_t frames_ = 0;
};

extern Pool<std::uint8_t> PIXELS;
extern Pool<float> PLANES;

// An idle byte buffer of exactly w * h * 4 bytes, or none: the caller allocates.
std::optional<std::vector<std::uint8_t>> surface(std::uint32_t width, std::uint32_t height);
void give_surface(std::vector<std::uint8_t> pixels);

// A float buffer of exactly n elements: from the pool, else new and zeroed.
std::vector<float> planes(std::size_t n);
void give_plane(std::vector<float> plane);

// A taken buffer that goes back to its pool when the holder ends, also by an
// exception, unless it was released.
template <class T>
class Held {
public:
    Held() = default;
    explicit Held(std::vector<T> buffer) : buffer_(std::move(buffer)), held_(true) {}
    Held(Held&& o) noexcept : buffer_(std::move(o.buffer_)), held_(std::exchange(o.held_, false)) {}
    Held& operator=(Held&& o) noexcept {
        if (this != &o) {
            give();
            buffer_ = std::move(o.buffer_);
            held_ = std::exchange(o.held_, false);
        }
        return *this;
    }
    ~Held() { give(); }

    bool held() const noexcept { return held_; }
    std::vector<T>& operator*() noexcept { return buffer_; }
    std::vector<T>* operator->() noexcept { return &buffer_; }
    // Takes the buffer out; the guard gives nothing back.
    std::vector<T> release() noexcept {
        held_ = false;
        return std::move(buffer_);
    }

private:
    void give() noexcept;
    std::vector<T> buffer_;
    bool held_ = false;
};

template <>
void Held<std::uint8_t>::give() noexcept;
template <>
void Held<float>::give() noexcept;

// The CPU backend's side.
void set_system_memory(std::uint64_t bytes);
// Trims the pools and the kept strip storage to the limits now.
void apply();
// Frees every idle buffer and the kept strip storage; bytes freed.
std::uint64_t release();
// Idle buffers go after two seconds unused; kept strips after two seconds
// without a take.
void idle(Instant now);
// The per-frame ageing of both pools, once per raster job.
void end_frame(Instant now);

}  // namespace pennon_render_software::scratch
