/*
 * Describes an adapter for messages and checks that one that answered fits the kind of device
 * asked for, both by the same software test.
 */
#include "desktop/gui/device/made.hpp"

#include "render/gpu/device/unverified.hpp"

#include <fmt/format.h>

namespace pennon_gui {

bool is_software_adapter(const pennon_webgpu::AdapterInfo& info) {
    const auto rule = pennon_render_gpu::unverified::gpu_raster_off(info);
    // The match is on the rule's exact text: if it were reworded there, no adapter would count as
    // software here.
    return rule && *rule == "a software adapter";
}

std::string describe_made(const pennon_webgpu::AdapterInfo& info) {
    return fmt::format("{} ({}{})", info.name, pennon_webgpu::api_name(info.backend),
                       is_software_adapter(info) ? ", software: frames drawn on the CPU" : "");
}

std::optional<std::string> refuse_made_adapter(RungKind kind, bool must_be_gpu,
                                               const pennon_webgpu::AdapterInfo& info) {
    const bool soft = is_software_adapter(info);
    if (kind == RungKind::Software) {
        // The other kinds refuse a software adapter only when `must_be_gpu` is set.
        if (!soft) return fmt::format("{} isn't a software adapter", info.name);
    } else if (must_be_gpu && soft) {
        return fmt::format("{} is a software adapter, not the GPU", info.name);
    }
    return std::nullopt;
}

}  // namespace pennon_gui
