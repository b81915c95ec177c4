// Frames showing what only the GPU draws: the CPU side would draw a Pixel
// Bender blend as a plain layer and a Pixel Bender filter not at all, so such
// frames go to the GPU, and the memory rules don't hold them back there.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "base/log.hpp"
#include "render/filters.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/software/hybrid/hybrid_backend.hpp"
#include "render/software/hybrid/memory/gpu_refusal.hpp"
#include "render/software/hybrid/twins/to_gpu.hpp"

namespace pennon_render_software::hybrid {

namespace {

using pennon_platform::Instant;

constexpr std::string_view kGpuOnlyTarget = "pennon_render_software::hybrid";

bool younger_than_wait(std::optional<Instant> at, Instant now, std::uint32_t refusals) {
    return at && (now < *at || now - *at < refusal_wait(refusals));
}

}  // namespace

bool HybridRenderBackend::gpu_only_lately(Instant now) const {
    const auto seen = router_.gpu_only_seen();
    return seen && (now < *seen || now - *seen < std::chrono::seconds(30));
}

void HybridRenderBackend::go_for_gpu_only(const pennon_render::CommandList& commands,
                                          const std::vector<pennon_render::BitmapCacheEntry>& caches, Instant now) {
    if (raster_off_) return;
    const auto cpu_shader = [this](const pennon_pixel_bender::PixelBenderShaderHandle& s) {
        return compiled_on_cpu(s);
    };
    std::optional<std::string_view> found;
    for (const auto& entry : caches) {
        for (const auto& filter : entry.filters) {
            const auto* shader = filter ? std::get_if<pennon_render::ShaderFilter>(&filter->value) : nullptr;
            if (shader && !compiled_on_cpu(shader->shader)) found = "a Pixel Bender filter";
            if (found) break;
        }
        if (!found) found = gpu_only::list(entry.commands, cpu_shader);
        if (found) break;
    }
    if (!found) found = gpu_only::list(commands, cpu_shader);
    if (!found) return;
    router_.note_gpu_only(now);
    // A picture or filter bitmap the GPU got no memory for, or a device that ran
    // out, is tried again only after the refusal wait.
    const bool ran_out_lately = gpu_.device && younger_than_wait(gpu_.device->ran_out_at(), now, gpu_.memory_refusals);
    if ((gpu_.refused_lately && younger_than_wait(gpu_.refused_at, now, gpu_.memory_refusals)) || ran_out_lately) {
        if (!frame_.said_gpu_only_wait) {
            frame_.said_gpu_only_wait = true;
            PENNON_INFO(kGpuOnlyTarget,
                        "Frames only the GPU draws try it again after a wait while the GPU side's picture or a "
                        "filter's bitmap gets no memory there, or it ran out lately: 1 s, twice as long for each "
                        "refusal in a row, up to 30 s (KX-159)");
        }
        return;
    }
    if (router_.side() != Side::Cpu || gpu_ok_for()) return;
    // Not the router's own move: it costs no credit and isn't a try.
    const auto credits = router_.credit_state();
    router_.switch_to(Side::Gpu, now, "only the GPU draws " + std::string(*found));
    router_.clear_tried_again();
    router_.restore_credits(credits);
}

}  // namespace pennon_render_software::hybrid
