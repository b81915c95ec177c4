/*
 * Reads the loss limit from the environment once, as the state is constructed, and starts the loss
 * count with it.
 */
#include "render/software/hybrid/gpu_side/gpu_side_state.hpp"

#include "render/software/hybrid/hybrid_switches.hpp"

namespace pennon_render_software::hybrid {

GpuSideState::GpuSideState() : losses(parse_loss_limit(env_text("PENNON_GPU_LOSS_LIMIT"))) {}

}  // namespace pennon_render_software::hybrid
