#pragma once
// The governor fed from frame submission and the CPU frame timing: only
// weighed frames of the side frames are on count, and the escape test reads
// the router.
#include "platform/clock.hpp"
#include "render/software/hybrid/draw_scale/escape_test.hpp"
#include "render/software/hybrid/draw_scale/governor.hpp"
#include "render/software/hybrid/router/router.hpp"

namespace pennon_render_software::hybrid {

// The router's answers for the escape test, now.
EscapeFacts escape_facts(const Router& router, pennon_platform::Instant now, bool gpu_can_take);

// A frame drawn by `side` took `ms`; `weighed`: not in a shed window or
// among the first frames back.
void govern(Governor& governor, ChangeBoard& board, const Router& router, Side side, pennon_platform::Instant now,
            bool gpu_can_take, float ms, bool weighed = true);

}  // namespace pennon_render_software::hybrid
