/*
 * Decides whether pictures between two frames are wanted, how far between them a picture lies, and
 * whether turning caches are redrawn for it. The first test gates the other two queries, so they
 * agree on when the feature is active. Counters gathered elsewhere are logged about once a minute.
 */
#include "core/frame/smooth_motion.hpp"

#include <algorithm>
#include <chrono>

#include "base/log.hpp"

namespace pennon_core {

namespace {
constexpr const char* kSmoothMotionTarget = "pennon_core::player";
}

bool wants_in_between_pictures(const SmoothMotion& smooth, const FrameLoop& loop, double frame_rate) noexcept {
    // Two or more frames per refresh: every picture is a frame of its own.
    return smooth.frame_interpolation &&
           frames_per_refresh(frame_interval_ms(frame_rate), loop.refresh_interval) == 1 &&
           loop.run_state != RunState::Paused;
}

bool needs_interpolated_render(const SmoothMotion& smooth, const FrameLoop& loop, double frame_rate) noexcept {
    // Even when such pictures are wanted, one is needed only if something moves between frames.
    return wants_in_between_pictures(smooth, loop, frame_rate) && smooth.moving_between_frames;
}

std::optional<float> between_fraction(const SmoothMotion& smooth, const FrameLoop& loop, double frame_rate,
                                      double ahead_ms) noexcept {
    if (!wants_in_between_pictures(smooth, loop, frame_rate)) return std::nullopt;
    const double interval = frame_interval_ms(frame_rate);
    // Written as a negated comparison so that NaN is caught along with zero and negative
    // intervals, before the division.
    if (!(interval > 0)) return 1.0f;
    // With a 40 ms interval, 10 ms accumulated and 20 ms ahead give 0.75; 50 ms ahead would give
    // 1.5 and is capped at 1.
    const double t = (ahead_ms + loop.frame_accumulator) / interval;
    if (!(t > 0)) return 0.0f;
    return static_cast<float>(std::min(t, 1.0));
}

bool BetweenRoom::note(bool player, bool renderer, bool memory) {
    const bool good = player && renderer && !memory;
    // Unchanged answers return without logging. A player_fits of 2, which no bool can store, means
    // nothing has been noted yet, so that call goes on.
    if (player_fits != 2 && player_fits == player && renderer_fits == renderer && memory_short == memory) return good;
    player_fits = player;
    renderer_fits = renderer;
    memory_short = memory;
    if (good && !said) {
        said = true;
        PENNON_INFO(kSmoothMotionTarget,
                    "Smooth Motion: caches turning between frames are drawn again at their turn, as the frames' own "
                    "pictures leave room for it (said once; changes at debug)");
    }
    PENNON_DEBUG(kSmoothMotionTarget,
                 "Smooth Motion: caches turning between frames {} (the player's part of frames {}, the renderer's "
                 "{}, memory {})",
                 good ? "drawn again at their turn" : "turned from their frame's picture",
                 player ? "fits" : "doesn't fit", renderer ? "fits" : "doesn't fit or is tight",
                 memory ? "short" : "fine");
    return good;
}

void report_motion_stats(SmoothMotion& smooth, pennon_platform::Instant now) {
    // The first call only starts the period.
    if (!smooth.motion_stats_at) {
        smooth.motion_stats_at = now;
        return;
    }
    // A clock reading before the period's start is ignored rather than subtracted.
    if (now < *smooth.motion_stats_at) return;
    const auto passed = now - *smooth.motion_stats_at;
    if (passed < std::chrono::seconds(60)) return;
    const double secs = std::chrono::duration<double>(passed).count();
    // Reads and clears in one atomic step, so a count added meanwhile falls into the next period
    // instead of being lost.
    if (const auto n = motion_stats::SNAPPED_PARENTS.exchange(0); n != 0)
        PENNON_INFO(kSmoothMotionTarget,
                    "Smooth Motion: clips snapped their timeline's parts to their frames {} times in the last {} s", n,
                    secs);
    // Both are taken before the test, so the two figures cover the same span.
    const auto held = motion_stats::HELD_BACK.exchange(0);
    const auto clips = motion_stats::HELD_CLIPS.exchange(0);
    if (held != 0 || clips != 0)
        PENNON_INFO(kSmoothMotionTarget,
                    "Smooth Motion: pictures between frames held back {} objects added or shown by handlers and drew "
                    "{} clips a goto changed as the last frame left them, until the next frame, in the last {} s",
                    held, clips, secs);
    // Moves on even when nothing was logged, as the counters were cleared and the logged seconds
    // must match them.
    smooth.motion_stats_at = now;
}

}  // namespace pennon_core
