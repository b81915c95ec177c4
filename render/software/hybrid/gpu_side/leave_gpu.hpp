#pragma once
// Frames leave the GPU by the router's decision: the GPU frames still queued
// are no longer timed, and a side that was hopeless for these frames (memory
// tight, its frames over twice the budget) is let go of.
#include <deque>
#include <functional>
#include <string_view>

#include "platform/clock.hpp"
#include "render/software/hybrid/frame_path/gpu_frame.hpp"
#include "render/software/hybrid/router/router.hpp"

namespace pennon_render_software::hybrid {

inline constexpr std::string_view kGpuHopeless = "the GPU was hopeless for these frames";

// `frames`: the side's queue (none without a side); `release` lets the side go
// with a reason. Answers whether the GPU was found hopeless.
bool leave_gpu(Router& router, std::deque<GpuFrame>* frames, pennon_platform::Instant now, std::string_view reason,
               const std::function<void(std::string_view)>& release);

}  // namespace pennon_render_software::hybrid
