#pragma once
// The router's steps before a frame is drawn on the CPU side: the triggers
// that prepare the GPU side ahead (a jump in work, a GPU clearly quicker, a
// measure due, a CPU getting slow), a jump that moves frames at once, and the
// decision. Preparing belongs to the GPU side: it is passed in.
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "render/software/hybrid/router/router.hpp"

namespace pennon_render_software::hybrid {

struct BeforeDrawing {
    std::optional<Estimate> estimate;
    // Why the GPU may not draw now; none when it may.
    std::optional<std::string> gpu_reason;
    bool may_prepare = true;  // the backend may prepare the GPU side ahead
    bool held_back = false;   // a release for memory is too recent to prepare again
    // Prepares the GPU side for the frame (jump, escape): whether it is ready and the ms it took.
    std::function<std::pair<bool, float>(bool jump, bool escape)> prepare;
};

struct BeforeDrawingOutcome {
    bool to_gpu = false;            // frames moved to the GPU: this one draws there
    bool decided = false;           // the decision ran (none after the frame)
    bool jump = false;              // the frame is a jump in work
    float cpu_prepare_ms = 0.0f;    // preparing counted in the CPU's time
    float apart_prepare_ms = 0.0f;  // preparing recorded apart from it
};

BeforeDrawingOutcome route_before_drawing(Router& router, const BeforeDrawing& in, Instant now);

}  // namespace pennon_render_software::hybrid
