// Making a device for the window: on the instance and surface in use, or on a
// new instance with a new surface; the adapter checked against the rung.
#include "base/try.hpp"
#include "desktop/gui/controller/gui_controller.hpp"
#include "desktop/gui/graphics/window_handle.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/device_request.hpp"

namespace pennon_gui {

using namespace pennon_webgpu;

std::expected<Made, pennon::Error> GuiController::make_device(RungKind kind, ApiSet backends, const Instance& instance,
                                                              bool must_be_gpu) {
    Made made;
    const void* compatible = nullptr;
    if (kind == RungKind::SameGpu) {
        made.instance = instance;
        backends = api_bit(descriptors_->backend);
        compatible = surface_->compatible();
    } else {
        const auto handle = window_handle(window_);
        if (!handle) return std::unexpected(pennon::Error("The window has no X11 handles to draw to"));
        made.instance = pennon_render_gpu::create_gpu_instance(backends, BackendOptions{}, &*handle);
        auto surface = Surface::create(made.instance, *handle);
        if (!surface) return std::unexpected(pennon::Error::from(surface.error()));
        made.surface = std::make_shared<Surface>(std::move(*surface));
        compatible = made.surface->compatible();
    }
    auto device = pennon_render_gpu::request_adapter_and_device_on(backends, made.instance, compatible,
                                                                   power_preference_, kind == RungKind::Software);
    if (!device) return std::unexpected(pennon::Error::from(device.error()));
    // What is refused goes with `device` and `made` as they leave scope.
    if (auto refused = refuse_made_adapter(kind, must_be_gpu, device->adapter.info()))
        return std::unexpected(pennon::Error(std::move(*refused)));
    made.adapter = std::move(device->adapter);
    made.device = std::move(device->device);
    made.queue = std::move(device->queue);
    made.pipeline_cache_path = std::move(device->pipeline_cache_path);
    made.pipeline_cache_read = device->pipeline_cache_read;
    return made;
}

}  // namespace pennon_gui
