#pragma once
// Test descriptions of an adapter: the device set takes one in place of the
// driver's (Descriptors::Options::described_as), so that a software driver
// passes for a GPU the device rules let frames go to.
#include "render/webgpu/webgpu.hpp"

namespace pennon_render_gpu {

// The adapter as an integrated GPU: its own back end, driver texts and
// identifiers, but a name no device rule keeps on the CPU.
pennon_webgpu::AdapterInfo as_integrated(const pennon_webgpu::AdapterInfo& real);

}  // namespace pennon_render_gpu
