#pragma once
// The process-wide figures every memory decision reads: the ceiling, the latest
// reading of memory in use, the GPU memory that reading can't see and the kind
// of wall; the device-RAM test override; the system's GPU memory reading and the
// short history of the GPU memory the renderer holds itself.
#include "platform/clock.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

namespace pennon_memory::memory_ceiling {

// The published figures, set by the ceiling publisher, the memory polling and
// the hybrid renderer, read by every memory decision. Any thread; each figure is
// read and written on its own (a reader may see a new limit beside an old use).
std::uint64_t limit() noexcept;   // bytes; 0 = no ceiling
std::uint64_t used() noexcept;    // bytes in use at the last publication
std::uint8_t level() noexcept;    // shed level, 0 = none
std::uint64_t unseen() noexcept;  // GPU bytes the used figure doesn't hold
bool gpu_in_used() noexcept;      // the used figure holds the GPU's memory
void set_limit(std::uint64_t bytes) noexcept;
void set_used(std::uint64_t bytes) noexcept;
void set_unseen(std::uint64_t bytes) noexcept;  // GPU bytes the used figure doesn't hold
void set_gpu_in_used(bool in_used) noexcept;
void set_moving_wall(bool moving) noexcept;
void set_level(std::uint8_t level) noexcept;
// Memory rises fast near the ceiling; the machine's physical memory is short.
bool rising() noexcept;
bool physically_short() noexcept;
void set_rising(bool rising) noexcept;
void set_physically_short(bool short_now) noexcept;
// The process's file-backed memory, none until read after the last publication.
std::optional<std::uint64_t> file() noexcept;
void set_file(std::optional<std::uint64_t> bytes) noexcept;
// The working memory the CPU renderer's recent frames took while drawing (its
// recordings, entry surfaces and scratch) beside the cache pixels they made:
// freed after, it is handed back or held in the allocator's arenas, and the
// next drawing needs it again. Set by the renderer.
std::uint64_t drawing_work() noexcept;
void set_drawing_work(std::uint64_t bytes) noexcept;
// Whether a frame's drawing has been measured yet (before, the figure above
// says nothing of what a drawing takes).
bool drawing_measured() noexcept;
void set_drawing_measured(bool measured) noexcept;
// The footprint when the player began walking its display list into the
// picture's command lists, which the drawing then takes with it: set by the
// player before the walk, taken (and cleared) by the renderer as it draws.
// 0 when not read.
std::uint64_t take_drawing_began() noexcept;
void set_drawing_began(std::uint64_t bytes) noexcept;

struct NeededUnseen {
    std::uint64_t evaluated_at = 0;  // the unseen figure it was worked out at
    std::uint64_t counted = 0;       // the part of it counted for needed data
};
NeededUnseen needed_unseen();
void set_needed_unseen(NeededUnseen value);

// The latest reading of the system's GPU memory figure.
struct GpuReading {
    std::optional<pennon_platform::Instant> taken_at;  // none = no reading yet
    std::uint64_t figure = 0;                          // the system's figure, bytes
    std::uint64_t ours_at = 0;                         // our own GPU bytes then
    std::uint64_t total = 0;                           // the GPU's total, bytes
    bool total_valid = false;
    bool not_growing = false;  // the figure doesn't grow with our GPU memory
};
GpuReading gpu_reading();
void set_gpu_reading(const GpuReading& reading);

struct Unusable {
    std::string_view reason;
};
struct Estimate {
    std::uint64_t bytes = 0;
    std::optional<std::uint64_t> factor;  // measured factor, percent
};
using GpuMeasure = std::variant<Unusable, Estimate>;

// How much GPU memory to count: `ours` is held now, `factor` in percent, `apart`
// when the GPU's memory is not in the system's memory figure, `device_ram` 0 when
// unknown.
GpuMeasure measure_gpu(const GpuReading& reading, pennon_platform::Instant now, std::uint64_t ours,
                       std::uint64_t factor, bool apart, std::uint64_t device_ram);

struct GpuOurs {
    std::optional<pennon_platform::Instant> at;
    std::uint64_t bytes = 0;
};
// Records the renderer's own GPU bytes now; the oldest of three records drops out.
void set_gpu_ours(std::uint64_t bytes);
// The three records, newest first.
std::array<GpuOurs, 3> gpu_ours_recent();

}  // namespace pennon_memory::memory_ceiling

namespace pennon_memory::memory_ceiling::device_ram {

// The test override of the device RAM ("PENNON_TEST_RAM_MB"), read once.
std::optional<std::uint64_t> test_override();

// The override a "PENNON_TEST_RAM_MB" value gives: a decimal whole number of MB
// (white space around it and a leading "+" allowed), in bytes, saturating.
std::optional<std::uint64_t> parse_test_ram_mb(std::string_view value);

}  // namespace pennon_memory::memory_ceiling::device_ram

namespace pennon_memory::memory_transient {
// Frame textures' transient memory: stretches started and ended (the render
// entry's accounting). Any thread.
std::uint64_t started() noexcept;
std::uint64_t ended() noexcept;
// A render starts a stretch (the renderer ends it when the frame is done).
void start_stretch() noexcept;
// Bytes of transient allocations counted in the in-use figure.
std::uint64_t transient() noexcept;
}  // namespace pennon_memory::memory_transient

namespace pennon_memory::memory_transient::testing {
// Puts both stretch counts where a test needs them.
void set_stretches(std::uint64_t started, std::uint64_t ended) noexcept;
}  // namespace pennon_memory::memory_transient::testing
