#pragma once
// Letting the CPU side go once frames stayed on the GPU: the cache bitmaps
// whose CPU pixels went because the GPU side holds their textures, the count
// of frames of the stay, and when a stay is due to let them go (once per
// stay: after 10 s on the GPU, or after 2 frames when memory is tight).
// Frames leaving the GPU lose the listed caches, so that the next frame draws
// them again on the CPU.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/clock.hpp"
#include "render/bitmap_handle.hpp"
#include "render/software/hybrid/gpu_side/gpu_side.hpp"
#include "render/software/hybrid/hybrid_switches.hpp"

namespace pennon_render_software::hybrid {

// Frames counted since the side was entered (at each frame's end), and the
// stay whose CPU side was let go last.
struct StayRecord {
    std::optional<pennon_platform::Instant> counted_entry;
    std::uint64_t frames = 0;
    std::optional<pennon_platform::Instant> handled_entry;

    // A frame drawn in the stay entered at `entry`; a new entry restarts the count.
    void count(std::optional<pennon_platform::Instant> entry);
};

enum class StayRelease : std::uint8_t { No, Tight, Stayed };

// Whether the stay entered at `entry` lets the CPU side go now: not for a
// stay handled already or frames on the CPU; `Tight` with memory tight, no
// self-check running and at least 2 frames counted in this stay; `Stayed`
// after 10 s on the GPU.
StayRelease stay_release_due(const StayRecord& stay, Side side, std::optional<pennon_platform::Instant> entry,
                             pennon_platform::Instant now, bool memory_tight, bool self_check_runs);

class ReleasedCaches {
public:
    struct Released {
        std::uint64_t held = 0;       // drawn by this frame: on screen from the GPU's texture
        std::uint64_t not_shown = 0;  // not drawn by this frame
        std::uint64_t bytes = 0;
    };
    // Drops the registry's dead entries, then lets go of the CPU pixels of
    // every live cache bitmap whose current twin the side made, listing each
    // whose pixels went now; counts them by whether frame `frame` drew them.
    Released release_from(TwinRegistry& registry, std::uint64_t side_id, std::uint64_t frame);
    // Empties the list, marking every live cache lost (its GPU copy dropped);
    // answers how many were.
    std::size_t lose();
    bool empty() const { return released_.empty(); }
    std::size_t size() const { return released_.size(); }

private:
    std::vector<std::weak_ptr<pennon_render::BitmapHandleImpl>> released_;
};

}  // namespace pennon_render_software::hybrid
