#pragma once
// Filing one timed CPU frame into the router's CPU records: the time model's
// samples, the recent weighed times and work, the warm figure and its
// history, the check of the first frames back, the GPU's clearly-quicker
// mark, the found-slower rule and the counting window.
#include "render/software/hybrid/cpu_timing/cpu_frame_timing.hpp"

namespace pennon_render_software::hybrid {

// `t` is the frame's time, `raster_ms` and `main_ms` its parts (for the log).
void file_cpu_frame(Router& router, const CpuFrameNote& frame, float t, float raster_ms, float main_ms,
                    const CpuTimingCalls& calls);

}  // namespace pennon_render_software::hybrid
