#pragma once
// Smooth Motion, as the host sees it: whether the player draws pictures
// between SWF frames, and whether it still needs redrawing between them.
#include <atomic>
#include <cstdint>
#include <optional>

#include "core/frame/frame_loop.hpp"
#include "platform/clock.hpp"

namespace pennon_core {

// Whether caches turning between frames may be drawn again at their turn:
// the last answers of the player, the renderer and the memory reading.
struct BetweenRoom {
    bool said = false;
    std::uint8_t player_fits = 2;  // 2: not known yet
    std::uint8_t renderer_fits = 0;
    std::uint8_t memory_short = 0;
    // Notes the three answers (the lines when they change); all three good.
    bool note(bool player_fits, bool renderer_fits, bool memory_short);
};

struct SmoothMotion {
    // The host's toggle (its menu item and saved preference).
    bool frame_interpolation = false;
    // The last picture drew motion between frames (set by the render entry).
    bool moving_between_frames = false;
    BetweenRoom between_room;
    // When the statistics lines were last considered.
    std::optional<pennon_platform::Instant> motion_stats_at;
};

// Counted by the display rendering, reported and reset by the render entry.
namespace motion_stats {
inline std::atomic<std::uint32_t> SNAPPED_PARENTS{0};
inline std::atomic<std::uint32_t> HELD_BACK{0};
inline std::atomic<std::uint32_t> HELD_CLIPS{0};
}  // namespace motion_stats

// On, at most one frame per refresh (or no refresh known), not paused.
bool wants_in_between_pictures(const SmoothMotion& smooth, const FrameLoop& loop, double frame_rate) noexcept;
// How far a picture `ahead_ms` after the frame loop's time lies between the
// last frame and the next (0..1); none when no pictures between frames are wanted.
std::optional<float> between_fraction(const SmoothMotion& smooth, const FrameLoop& loop, double frame_rate,
                                      double ahead_ms) noexcept;
// The statistics lines, once a minute.
void report_motion_stats(SmoothMotion& smooth, pennon_platform::Instant now);

// On, at most one frame per display refresh, running (StepOnce counts) and
// the last picture moved between frames.
bool needs_interpolated_render(const SmoothMotion& smooth, const FrameLoop& loop, double frame_rate) noexcept;

}  // namespace pennon_core
