#pragma once
// The start of each frame as the router sees it: the frame clock, the loads in
// flight and the load stretches during which frames drawn on the GPU side are
// not weighed (at most 5 s a stretch, half the time at most).
#include <cstdint>

#include "platform/clock.hpp"
#include "render/software/hybrid/router/router.hpp"

namespace pennon_render_software::hybrid {

void watch_loads(Router& router, pennon_platform::Instant now, std::uint64_t loads);

}  // namespace pennon_render_software::hybrid
