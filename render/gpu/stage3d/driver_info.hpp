#pragma once
// The text a Context3D gives as driverInfo: the API and adapter the context
// draws with, beginning "Software" on a software adapter, as movies test it
// to lower their detail there.
#include <string>

#include "render/webgpu/webgpu.hpp"

namespace pennon_gpu_stage3d {

std::string driver_info_text(const pennon_webgpu::AdapterInfo& info);

}  // namespace pennon_gpu_stage3d
