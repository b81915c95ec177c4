#pragma once
// Caches held in shared cache pages are sampled from their page only when
// drawn pixel for pixel; any other draw would pick up the neighbours' texels,
// so those caches are copied into their own textures before the frame draws.
#include "render/command_list.hpp"
#include "render/webgpu/webgpu.hpp"

namespace pennon_render_gpu {

// Whether a bitmap draw of this region samples its texels one to one.
bool draws_pixel_for_pixel(const pennon_render::Transform& transform, pennon_render::PixelSnapping snapping,
                           const pennon_render::PixelRegion& region);

// Records into `encoder` the copy out of its page of every page-held cache
// the commands (nested lists included) draw other than pixel for pixel.
// Nothing when `enabled` is false.
void copy_out_caches(const pennon_render::CommandList& commands, pennon_webgpu::CommandEncoder& encoder, bool enabled);

}  // namespace pennon_render_gpu
