#pragma once
// Whether the GUI may draw this frame: a 4-byte write into a buffer of its
// own, refused while the GPU device is lost.
#include "render/webgpu/webgpu.hpp"

#include <functional>

namespace pennon_render_gpu {
class Descriptors;
}

namespace pennon_gui::write_probe {

// False while the device is lost: the first time in the process logs "GUI:
// skipped drawing the menus while the GPU device is lost"; a redraw is asked for.
bool can_draw(const pennon_render_gpu::Descriptors& descriptors, const pennon_webgpu::Buffer& probe,
              const std::function<void()>& request_redraw);

}  // namespace pennon_gui::write_probe
