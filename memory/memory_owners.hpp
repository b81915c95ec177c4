#pragma once
// Three small helpers of the memory system: the one-line summary of who holds
// memory, the judge of whether frames leave spare time, and the bookkeeping of a
// look at physical memory shortness. The bitmap-statistics switch too.
#include "platform/clock.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace pennon_memory::memory_owners {

// The player's owner count, as its latest count left it: script objects, SWF
// bytes, movies, sounds and BitmapData bytes. Any thread.
struct Owners {
    std::uint64_t gc_objects = 0;
    std::uint64_t swf_bytes = 0;
    std::uint64_t movies = 0;
    std::uint64_t sounds = 0;
    std::uint64_t bitmap_data_bytes = 0;
};
void set_owners(const Owners& owners) noexcept;  // also stamps when it was counted

// The start instant the count's time is measured from.
pennon_platform::Instant start();
// Milliseconds since start().
std::uint64_t now_ms();

// "held: refusable caches {} MB, frame textures {} MB" and the owner counts.
std::string summary();

}  // namespace pennon_memory::memory_owners

namespace pennon_memory::frame_room {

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

}  // namespace pennon_memory::frame_room

namespace pennon_memory::physical_short {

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

}  // namespace pennon_memory::physical_short

namespace pennon_memory::bitmap_stats {
// "PENNON_BITMAP_STATS": on unless unset or exactly "0"; read once.
bool on();
bool parse(const char* value) noexcept;
}  // namespace pennon_memory::bitmap_stats
