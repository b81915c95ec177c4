/*
 * Picks out integrated GPUs of vendor 0x8086 on DX12 and sets how the router starts frames there.
 * Other devices at most undo a rule left by the device before. The returned effect tells the
 * caller what was done, with None when the router was left as it was.
 */
#include "render/software/hybrid/self_check/start_rule.hpp"

#include <atomic>
#include <limits>

#include "base/log.hpp"

namespace pennon_render_software::hybrid::self_check {

namespace {

// The one GPU try of the rule is the session's, whatever renderer asks.
std::atomic<bool> start_rule_tried{false};

}  // namespace

StartRule start_slower_by_rule(Router& router, const pennon_webgpu::AdapterInfo& info, bool applied_before,
                               bool held_on_cpu) {
    const std::string_view backend = pennon_webgpu::api_name(info.backend);
    const bool matches = info.vendor == 0x8086 && info.device_type == pennon_webgpu::DeviceType::IntegratedGpu &&
                         info.backend == pennon_webgpu::Api::Dx12;
    if (!matches) {
        if (!applied_before) return {};
        router.clear_start_rule();
        PENNON_INFO(kRouterLogTarget,
                    "Router: frames started on the CPU for the device before this one; on {} ({}) the faster side "
                    "draws",
                    info.name, backend);
        return {StartRule::Effect::Undone, {}};
    }
    // Comes before the exchange below, so a device already held on the CPU doesn't use up the
    // session's try.
    if (held_on_cpu) return {};
    if (router.memory_tight()) {
        std::string reason = "Intel integrated with DX12 (the N50's drew every room slower than its CPU)";
        router.set_slower_rule(reason);
        // No frame has been timed at this point: the two figures are extremes, not measurements.
        router.found_gpu_slower(std::numeric_limits<float>::infinity(), 0.0f);
        PENNON_INFO(kRouterLogTarget,
                    "Router: frames start on the CPU on {} ({}), the GPU taken as slower where memory is tight: {}",
                    info.name, backend, reason);
        return {StartRule::Effect::TakenSlower, std::move(reason)};
    }
    // exchange() reads and sets in one step, so of two renderers asking at once just one gets the
    // try. The tight-memory branch returns earlier and leaves the try unused.
    if (start_rule_tried.exchange(true)) return {};
    std::string reason =
        "Intel integrated with DX12 (the N50 told 8 GB drew 4.5 fps on the router's tries, 12.0 on its CPU), one "
        "GPU try a session";
    router.set_slower_rule(reason);
    router.set_try_pending();
    // The figures 1000, 2 and 3 are only text for the log; changing them here moves no limit.
    PENNON_INFO(kRouterLogTarget,
                "Router: frames start on the CPU on {} ({}): {}; the try ends at its second frame over {} ms or {}x "
                "the CPU's, or at once at one over {} s, getting ready or not (KX-199)",
                info.name, backend, reason, 1000, 2, 3);
    return {StartRule::Effect::OneTry, std::move(reason)};
}

}  // namespace pennon_render_software::hybrid::self_check
