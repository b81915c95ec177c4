#pragma once
// The device rules that keep advanced blend equations off before any
// self-check: the first that matches gives the reason.
#include <cstdint>
#include <optional>
#include <string>

#include "render/webgpu/webgpu.hpp"

namespace pennon_render_software::hybrid::self_check {

struct AdvancedDevice {
    pennon_webgpu::AdapterInfo info;
    // The device offers the advanced blend equations.
    bool has_equations = false;
    // Framebuffer fetch draws complex blends: in use, not failed, and the
    // draw-caution flag that turns it off is clear.
    bool fetch_draws_blends = false;
    // The GL ES version text the driver reports (none: unknown).
    std::optional<std::string> gles_text;
    // The Android API level, when known.
    std::optional<std::uint32_t> android_api;
};

// Why advanced blend equations stay off on this device; none: the self-check decides.
std::optional<std::string> advanced_off_reason(const AdvancedDevice& device);

}  // namespace pennon_render_software::hybrid::self_check
