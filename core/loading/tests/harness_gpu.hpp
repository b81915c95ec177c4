#pragma once
// The harness's GPU renderer: the GPU backend on Mesa's software Vulkan
// driver drawing into an offscreen picture, read back after each frame.
#include "core/loading/tests/headless.hpp"

namespace pennon_loading::testing {

// Sets the options' renderer to the GPU one; false when no device could be made.
bool use_gpu_renderer(HeadlessOptions& options);
// Sets it to the hybrid renderer over such a device, described to it as an
// integrated GPU with `as_integrated`; false without a device.
bool use_hybrid_renderer(HeadlessOptions& options, bool as_integrated);

}  // namespace pennon_loading::testing
