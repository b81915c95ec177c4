#pragma once
// The reference result of each advanced blend equation (the
// KHR_blend_equation_advanced ones, on premultiplied colours), which the
// advanced-blend self-check's image is judged against.
#include "render/gpu/checks/advanced_scene.hpp"

namespace pennon_render_gpu::advanced_check {

// `mode` is one of kModes; the others have no equation.
Rgba blend(ComplexBlend mode, Rgba source, Rgba destination);

}  // namespace pennon_render_gpu::advanced_check
