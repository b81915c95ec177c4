#pragma once
// What the window asks of a player's renderer that shows its pictures in the
// window and may draw on the window's GPU device (the hybrid renderer). The
// renderer maker hands it over beside the renderer, so that the window never
// looks behind the renderer interface for the renderer it was given.
#include <memory>

#include "render/view_types.hpp"

namespace pennon_render_gpu {
class Descriptors;
}
namespace pennon_render_software::hybrid {
struct ChangeBoard;
}

namespace pennon_player {

class WindowRenderer {
public:
    virtual ~WindowRenderer() = default;
    // The window's device set, given again after a device change or a loss.
    virtual void attach_device(std::shared_ptr<pennon_render_gpu::Descriptors> device) = 0;
    // A device set reported its device lost: what is on it is let go of.
    virtual void let_go_of_lost_device() = 0;
    // The device set the renderer's GPU side draws on, none without a side.
    virtual pennon_render_gpu::Descriptors* drawing_device() = 0;
    // The viewport in device pixels.
    virtual pennon_render::ViewportSize viewport_dimensions() const = 0;
    // What the renderer last did that the GUI shows, and how many changes were published.
    virtual const pennon_render_software::hybrid::ChangeBoard& changes() const = 0;
};

}  // namespace pennon_player
