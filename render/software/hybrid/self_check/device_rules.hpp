#pragma once
// The router's device rules for a window device: whether frames come back to
// the CPU whenever it fits, the return policy told again, and the start on the
// CPU on devices known to draw slower than their CPU.
#include "render/software/hybrid/router/router.hpp"
#include "render/software/hybrid/self_check/start_rule.hpp"
#include "render/webgpu/webgpu.hpp"

namespace pennon_render_software::hybrid::self_check {

// `applied_before`: the start rule held for the device before; `held_on_cpu`:
// frames are kept on the CPU already.
StartRule apply_device_rules(Router& router, const pennon_webgpu::AdapterInfo& info, bool applied_before,
                             bool held_on_cpu);

}  // namespace pennon_render_software::hybrid::self_check
