#pragma once
// Smooth Motion, as the host sees it: whether the player draws pictures
// between SWF frames, and whether it still needs redrawing between them.
#include "core/frame/frame_loop.hpp"

namespace pennon_core {

struct SmoothMotion {
    // The host's toggle (its menu item and saved preference).
    bool frame_interpolation = false;
    // The last picture drew motion between frames (set by the render entry).
    bool moving_between_frames = false;
};

// On, at most one frame per display refresh, running (StepOnce counts) and
// the last picture moved between frames.
bool needs_interpolated_render(const SmoothMotion& smooth, const FrameLoop& loop, double frame_rate) noexcept;

}  // namespace pennon_core
