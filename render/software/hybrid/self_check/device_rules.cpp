/*
 * Gives the router the adapter's rule for coming back to the CPU, then lets the start rule decide.
 */
#include "render/software/hybrid/self_check/device_rules.hpp"

#include <string>

#include "render/gpu/device/unverified.hpp"

namespace pennon_render_software::hybrid::self_check {

StartRule apply_device_rules(Router& router, const pennon_webgpu::AdapterInfo& info, bool applied_before,
                             bool held_on_cpu) {
    const auto fits = pennon_render_gpu::unverified::router_returns_when_fits(info);
    // Set on each call, with none too, and before tell_return(), so the policy told is this
    // device's.
    router.set_fits_rule(fits ? std::optional<std::string>(std::string(*fits)) : std::nullopt);
    router.tell_return();
    return start_slower_by_rule(router, info, applied_before, held_on_cpu);
}

}  // namespace pennon_render_software::hybrid::self_check
