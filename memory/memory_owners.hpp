#pragma once
// Three small helpers of the memory system: the one-line summary of who holds
// memory, the judge of whether frames leave spare time, and the bookkeeping of a
// look at physical memory shortness. The bitmap-statistics switch too.
#include "platform/clock.hpp"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace pennon_render::memory_owners {

// Counted by the player's owner count.
inline constinit std::atomic<std::uint64_t> GC_OBJECTS{0};
inline constinit std::atomic<std::uint64_t> SWF_BYTES{0};
inline constinit std::atomic<std::uint64_t> MOVIES{0};
inline constinit std::atomic<std::uint64_t> SOUNDS{0};
inline constinit std::atomic<std::uint64_t> COUNTED{0};  // ms since start() when counted; 0 = never
inline constinit std::atomic<std::uint64_t> BITMAP_DATA_BYTES{0};

// The start instant COUNTED is measured from.
pennon_platform::Instant start();
// Milliseconds since start().
std::uint64_t now_ms();

// "held: refusable caches {} MB, frame textures {} MB" and the owner counts.
std::string summary();

}  // namespace pennon_render::memory_owners

namespace pennon_render::frame_room {

// Whether frames leave spare time, with a hysteresis that keeps it from flapping.
class FrameRoom {
public:
    // Records one frame time and updates the answer, read with room().
    void note(bool judge, float frame_time, float budget);
    bool room() const noexcept { return room_; }

private:
    std::uint64_t filled_ = 0;
    std::array<float, 5> times_{};
    std::uint64_t next_ = 0;
    std::uint32_t hold_ = 0;
    std::uint32_t backoff_ = 0;
    std::uint32_t steady_ = 0;
    bool room_ = false;
};

}  // namespace pennon_render::frame_room

namespace pennon_render::physical_short {

// One look at physical memory shortness by the memory polling, which sets the
// marks and the flag between looks.
struct PhysicalShort {
    std::optional<pennon_platform::Instant> last_look;
    std::optional<pennon_platform::Instant> short_since;  // first seen in this stretch
    std::array<std::optional<pennon_platform::Instant>, 3> marks;
    std::uint32_t short_count = 0;
    bool seen_short = false;

    void look(pennon_platform::Instant now);
};

}  // namespace pennon_render::physical_short

namespace pennon_render::bitmap_stats {
// "PENNON_BITMAP_STATS": on unless unset or exactly "0"; read once.
bool on();
bool parse(const char* value) noexcept;
}  // namespace pennon_render::bitmap_stats
