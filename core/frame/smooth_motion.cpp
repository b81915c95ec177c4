#include "core/frame/smooth_motion.hpp"

namespace pennon_core {

bool needs_interpolated_render(const SmoothMotion& smooth, const FrameLoop& loop, double frame_rate) noexcept {
    // Two or more frames per refresh: every picture is a frame of its own.
    return smooth.frame_interpolation &&
           frames_per_refresh(frame_interval_ms(frame_rate), loop.refresh_interval) == 1 &&
           loop.run_state != RunState::Paused && smooth.moving_between_frames;
}

}  // namespace pennon_core
