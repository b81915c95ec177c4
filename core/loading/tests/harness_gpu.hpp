#pragma once
// The harness's GPU renderer: the GPU backend on Mesa's software Vulkan
// driver drawing into an offscreen picture, read back after each frame.
#include "core/loading/tests/headless.hpp"

namespace pennon_loading::testing {

// Sets the options' renderer to the GPU one; false when no device could be made.
bool use_gpu_renderer(HeadlessOptions& options);

}  // namespace pennon_loading::testing
