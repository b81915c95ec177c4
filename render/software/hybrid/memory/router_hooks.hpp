#pragma once
// What the memory policy tells the router and asks of it: sheds, whether one
// ran lately, its memory-tight flag and the return policy told again.
#include "render/software/hybrid/memory/backend_memory.hpp"
#include "render/software/hybrid/router/router.hpp"

namespace pennon_render_software::hybrid {

// Fills the frame's router hooks; the router outlives the frame.
void reach_router(BackendMemory::Frame& frame, Router& router);

}  // namespace pennon_render_software::hybrid
