/*
 * Opens one set of graphics APIs on a window and accepts it only after a picture was shown.
 * try_graphics goes from instance to surface to device, then picks a format and a present mode,
 * shows the picture and builds the descriptors last, so a try that fails never gets that far. An
 * ErrorSlot shared with the device's handlers gathers errors that don't come back as return
 * values, and it is read once the device was polled. preferred_surface_format makes the format
 * choice from what the surface reports.
 */
#include "desktop/gui/graphics/try_graphics.hpp"

#include "base/log.hpp"
#include "desktop/gui/graphics/early_device.hpp"
#include "desktop/gui/graphics/first_picture.hpp"
#include "render/gpu/device/device_request.hpp"

#include <algorithm>

namespace pennon_gui {

using namespace pennon_webgpu;

namespace {
constexpr const char* kTryTarget = "pennon_gui::graphics";
// The device request's own lines keep the target they have when it logs them.
constexpr const char* kDeviceTarget = "pennon_render_gpu";
}  // namespace

std::optional<TextureFormat> preferred_surface_format(const SurfaceCapabilities& caps) {
    auto has = [&](TextureFormat f) {
        return std::find(caps.formats.begin(), caps.formats.end(), f) != caps.formats.end();
    };
    if (has(TextureFormat::Rgba8Unorm)) return TextureFormat::Rgba8Unorm;
    if (has(TextureFormat::Bgra8Unorm)) return TextureFormat::Bgra8Unorm;
    // Reached only when neither 8-bit format above is offered. The pairs are walked in the order
    // they are stored, and Rgba16Float is passed over here even when it is paired with sRGB; it
    // can still come back as the plain first format below.
    for (auto& [format, spaces] : caps.format_color_spaces)
        if (format != TextureFormat::Rgba16Float && (spaces & color_space_bit(ColorSpace::Srgb))) return format;
    if (!caps.formats.empty()) return caps.formats.front();
    return std::nullopt;
}

TryOutcome try_graphics(ApiSet apis, const WindowHandle& window, PowerPreference power_preference, bool allow_cpu,
                        std::uint32_t width, std::uint32_t height, EarlyDevice* early) {
    std::optional<EarlyDevice::Made> ahead;
    // Without a match `ahead` stays empty, and a new instance is made for the window.
    if (early && !early->taken() && early->made_for(apis, power_preference)) ahead = early->take();
    Instance instance =
        ahead ? ahead->instance : pennon_render_gpu::create_gpu_instance(apis, BackendOptions{}, &window);
    auto made_surface = Surface::create(instance, window);
    if (!made_surface) return TryFailed{made_surface.error().describe()};
    auto surface = std::make_shared<Surface>(std::move(*made_surface));
    // A starting value only: both branches below assign over it.
    std::expected<pennon_render_gpu::GpuDevice, pennon_render_gpu::DeviceError> made =
        std::unexpected(pennon_render_gpu::NoAdapter{apis});
    if (ahead && ahead->device && surface->supported_by(ahead->device->adapter)) {
        // The adapter the preference picks without a surface is the one it
        // picks with it whenever it can present there.
        for (const auto& line : ahead->lines) PENNON_INFO(kDeviceTarget, "{}", line);
        made = std::move(ahead->device);
    } else {
        // A device made ahead that failed, or can't present here, is asked for
        // again with the window's surface: its errors are the request's own.
        ahead.reset();
        made = pennon_render_gpu::request_adapter_and_device_on(apis, instance, surface->compatible(), power_preference,
                                                                false);
    }
    if (!made) return TryFailed{made.error().describe()};
    if (!allow_cpu && made->adapter.info().device_type == DeviceType::Cpu) return TryCpuOnly{};

    // The handlers go in before the first picture is drawn, so that an error it causes lands in
    // the slot.
    auto slot = std::make_shared<ErrorSlot>();
    install_try_handlers(made->device, slot);
    const SurfaceCapabilities caps = surface->capabilities(made->adapter);
    const auto format = preferred_surface_format(caps);
    if (!format) return TryFailed{"the window can't be drawn to with any format"};
    PresentMode mode = present_mode(caps.present_modes);
    auto shown = show_first_picture(made->device, made->queue, *surface, *format, mode, width, height);
    if (!shown && mode != PresentMode::Fifo) {
        PENNON_WARN(kTryTarget, "Couldn't present with {}, trying FIFO: {}", present_mode_name(mode), shown.error());
        // Errors left by the first mode are dropped, or the check after the poll would fail a try
        // whose FIFO picture was shown.
        slot->clear();
        mode = PresentMode::Fifo;
        shown = show_first_picture(made->device, made->queue, *surface, *format, mode, width, height);
    }
    if (!shown) return TryFailed{shown.error().message()};
    made->device.poll(true);
    // A picture can be shown and still have caused a device error. The slot is read after the
    // poll, so errors reported during it count too.
    if (auto error = slot->take()) return TryFailed{*error};
    pennon_render_gpu::Descriptors::Options options;
    options.pipeline_cache_path = made->pipeline_cache_path;
    options.pipeline_cache_read = made->pipeline_cache_read;
    auto descriptors =
        pennon_render_gpu::Descriptors::create(instance, made->adapter, made->device, made->queue, std::move(options));
    return TryDrew{std::move(descriptors), std::move(surface), mode, *format};
}

}  // namespace pennon_gui
