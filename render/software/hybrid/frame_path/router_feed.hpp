#pragma once
// The GPU frame path's figures for the router: the harvested GPU frames'
// times, the main thread's time of the frame just drawn and the frame's work,
// and the governor fed from GPU frames.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "platform/clock.hpp"
#include "render/software/hybrid/frame_path/gpu_frame.hpp"
#include "render/software/hybrid/router/router.hpp"

namespace pennon_render_software::hybrid {

// Each harvested frame into the router (`started`: the start of the frame
// being drawn). `govern_with` gets the figure of each frame drawn outside a
// load stretch. Answers how many frames the router took.
std::size_t feed_gpu_times(Router& router, std::span<const TimedFrame> frames, pennon_platform::Instant started,
                           const std::function<void(float)>& govern_with);

// The main thread's share of the GPU frame just queued: a freeze of the
// main thread, and the try's wait before the next frame.
void feed_gpu_main(Router& router, bool getting_ready, float main_ms);

// Under the old timing rule: the GPU time the side's queries measured since
// the last frame, taken (reset to 0) and noted when there was any.
void feed_old_timing(Router& router, std::atomic<std::uint64_t>& gpu_time_ns, pennon_platform::Instant now);

// The frame drawn on the GPU side: counted, with its work (none with a pin).
void feed_gpu_frame(Router& router, const std::optional<Estimate>& estimate, pennon_platform::Instant now);

}  // namespace pennon_render_software::hybrid
