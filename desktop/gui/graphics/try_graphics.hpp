#pragma once
// One step of the graphics set-up: one API opened on the window, accepted only
// once its first picture was shown without a device error.
#include "render/gpu/device/descriptors.hpp"
#include "render/webgpu/webgpu.hpp"

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pennon_gui {

struct TryDrew {
    std::shared_ptr<pennon_render_gpu::Descriptors> descriptors;
    std::shared_ptr<pennon_webgpu::Surface> surface;
    pennon_webgpu::PresentMode present_mode = pennon_webgpu::PresentMode::Fifo;
    pennon_webgpu::TextureFormat surface_format = pennon_webgpu::TextureFormat::Bgra8Unorm;
};
// The adapter is a CPU device and the step doesn't take one; all of it let go.
struct TryCpuOnly {};
struct TryFailed {
    std::string message;
};
using TryOutcome = std::variant<TryDrew, TryCpuOnly, TryFailed>;

class EarlyDevice;

// With `early` made for these APIs and this preference, its instance, adapter
// and device are taken in place of new ones, unless its adapter can't present
// to the window (then the adapter is asked for again on its instance).
TryOutcome try_graphics(pennon_webgpu::ApiSet apis, const pennon_webgpu::WindowHandle& window,
                        pennon_webgpu::PowerPreference power_preference, bool allow_cpu, std::uint32_t width,
                        std::uint32_t height, EarlyDevice* early = nullptr);

// Rgba8Unorm, else Bgra8Unorm, else the first format paired with sRGB that
// isn't Rgba16Float, else the first format; none without formats.
std::optional<pennon_webgpu::TextureFormat> preferred_surface_format(const pennon_webgpu::SurfaceCapabilities& caps);

}  // namespace pennon_gui
