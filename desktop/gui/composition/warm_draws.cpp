// The window's pipelines drawn once before the first picture.
#include "desktop/gui/controller/gui_controller.hpp"
#include "desktop/gui/imgui/gui_renderer.hpp"
#include "desktop/gui/movie/movie_view_renderer.hpp"
#include "render/gpu/device/descriptors.hpp"

namespace pennon_gui {

using namespace pennon_webgpu;

// Records both renderers' warm-up draws into a small texture that is never shown, and does nothing
// until both renderers exist.
void GuiController::warm_window_draws() {
    auto& d = *descriptors_;
    if (!movie_view_renderer_ || !gui_renderer_) return;
    // It has the surface's own format, because a WebGPU pipeline can be used only with the target
    // format it was built for.
    const auto target =
        d.device.create_texture({"window warm target", {4, 4, 1}, 1, 1, surface_format_, TextureRenderAttachment});
    auto encoder = d.device.create_command_encoder("window warm draws");
    {
        RenderPassDescriptor desc;
        desc.label = "window warm draws";
        desc.color_attachments.push_back({target, nullptr, LoadOp::Clear, {0, 0, 0, 0}, true});
        auto pass = encoder.begin_render_pass(desc);
        movie_view_renderer_->warm(d.device, pass);
        gui_renderer_->warm(d.device, pass);
        // The pass has to end before the encoder can be finished for the submit below.
        pass.end();
    }
    d.gave(3);
    d.queue.submit({encoder.finish()});
}

}  // namespace pennon_gui
