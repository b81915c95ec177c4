// Keeping the GPU side but trimming it (KX-135): what it keeps for later
// frames and every twin it made go, at most once a minute unless forced and
// only when it was used since the last trim.
#include "base/log.hpp"
#include "render/software/hybrid/hybrid_backend.hpp"

namespace pennon_render_software::hybrid {

namespace {

constexpr std::string_view kTrimTarget = "pennon_render_software::hybrid";

}  // namespace

bool HybridRenderBackend::trim_kept_gpu(std::string_view reason, bool force) {
    if (!gpu_.side) return false;
    GpuSide& side = *gpu_.side;
    const auto now = pennon_platform::now();
    if (side.last_trimmed) {
        if (side.last_used <= *side.last_trimmed) return false;
        if (!force && now >= *side.last_trimmed && now - *side.last_trimmed < std::chrono::seconds(60)) return false;
    }
    side.last_trimmed = now;
    side.trial.reset();
    side.trial_pending = true;
    side.retired.clear();
    gpu_.handed_over->drain(now);
    side.renderer->release_unused_memory();
    const ShedCounts gone = side.shed_unused_since(UINT64_MAX, now);
    PENNON_INFO(kTrimTarget,
                "Kept the GPU side (blind fix KX-135), giving back what it keeps for later frames and the {} textures "
                "and {} shapes it made: {}",
                gone.bitmaps, gone.shapes, reason);
    if (router_.side() == Side::Gpu) {
        router_.switch_to(Side::Cpu, now, reason);
        lose_caches();
        cpu_->forget_last_drawn();
    }
    return true;
}

}  // namespace pennon_render_software::hybrid
