// After a loss left the window on a software adapter: once a minute the GPU
// is tried again on the API that was lost (or the next one the ladder
// allows), and a device that comes up replaces the software adapter.
#include "base/log.hpp"
#include "desktop/gui/controller/gui_controller.hpp"
#include "desktop/gui/device/made.hpp"
#include "desktop/gui/graphics/api_names.hpp"
#include "desktop/gui/recovery/loss_rules.hpp"
#include "desktop/player/active_player.hpp"
#include "desktop/report_hooks.hpp"
#include "render/gpu/device/descriptors.hpp"

#include <fmt/format.h>

#include <chrono>

namespace pennon_gui {

namespace {

constexpr const char* kRetryTarget = "pennon_gui::controller";

// The comeback counts as the lost GPU's when its details are unknown, or it
// is the same adapter, or the same vendor's device and driver through another API.
bool retry_same_gpu(const std::optional<LostGpu>& lost, const pennon_webgpu::AdapterInfo& got) {
    if (!lost) return true;
    if (lost->vendor != got.vendor || lost->vendor == 0) return false;
    if (lost->device != 0 && got.device != 0 && lost->device != got.device) return false;
    if (!lost->driver.empty() && !got.driver.empty() && lost->driver != got.driver) return false;
    return true;
}

}  // namespace

bool GuiController::retry_gpu_if_due(const std::vector<pennon_player::ActivePlayer*>& players) {
    auto& r = replacements;
    const auto now = pennon_platform::now();
    if (!r.retry_at || now < *r.retry_at) return false;
    // Never back to NVIDIA through another API; elsewhere once Vulkan and DX12 are both out.
    const bool flag = (!r.lost_gpu || r.lost_gpu->vendor != kNvidiaVendor) && r.is_out(pennon_webgpu::Api::Vulkan) &&
                      r.is_out(pennon_webgpu::Api::Dx12);
    if (r.retry_api(flag)) r.retry_at = now + std::chrono::seconds(60);
    else r.retry_at.reset();
    const auto api = r.retry_api(r.gl_next(now));
    if (!api) return false;

    descriptors_->sync_submits();
    auto made = make_device(RungKind::Fresh, pennon_webgpu::api_bit(*api), descriptors_->instance, true);
    if (!made) {
        PENNON_INFO(kRetryTarget,
                    "GPU recovery: the GPU still can't be started with {} ({}): the software adapter stays{}",
                    adapter_api_name(*api), made.error(), r.retry_at ? ", tried again in 60 s" : "");
        if (!r.retry_at) say_if_no_gpu_retry();
        return false;
    }
    const pennon_webgpu::AdapterInfo info = made->adapter.info();
    PENNON_INFO(kRetryTarget, "GPU recovery: the GPU is back, {} replaces the software adapter", describe_made(*made));
    r.retry_at.reset();
    r.retry_origin.reset();
    r.replaced_api = info.backend;
    if (retry_same_gpu(r.lost_gpu, info)) r.replaced_at = now;
    pennon_desktop::reports::graphics_replaced(loss_rules::report_adapter(info), false);
    use_device(players, std::move(*made), "the GPU is back");
    return true;
}

}  // namespace pennon_gui
