// Frames stayed on the GPU: once per stay (10 s on the GPU, or 2 frames with
// memory tight) the CPU side's pixels of the caches the GPU holds go, with its
// kept shape strips, raster scratch, tinted copies and the presenter's upload
// belt, and the freed memory is given back to the system.
#include <fmt/format.h>

#include "base/log.hpp"
#include "memory/memory_ceiling.hpp"
#include "memory/memory_return.hpp"
#include "render/software/backend/scratch.hpp"
#include "render/software/bitmaps/tint.hpp"
#include "render/software/hybrid/hybrid_backend.hpp"
#include "render/software/strip/strip_cache.hpp"

namespace pennon_render_software::hybrid {

void HybridRenderBackend::let_cpu_side_go(pennon_platform::Instant now) {
    if (!gpu_.side) return;
    const auto entry = router_.side_since();
    // Tight as for preparing ahead: a tight memory class, or the GPU's memory
    // being the system's with the ceiling in force.
    const bool tight =
        machine_.memory_class_tight || (machine_.memory_is_ram && pennon_memory::memory_ceiling::level() != 0);
    const auto due = stay_release_due(stay_, router_.side(), entry, now, tight, memory_->self_check().has_value());
    if (due == StayRelease::No) return;
    stay_.handled_entry = entry;
    GpuSide& side = *gpu_.side;
    const auto released = released_caches_.release_from(side.twins, side.side_id, side.frames_drawn);
    strip_cache::release();
    scratch::release();
    tints::release();
    if (gpu_.presenter) gpu_.presenter->release_belt();
    pennon_memory::memory_return::give_back("frames stayed on the GPU");
    cpu_pixels_peak_ = 0;
    cpu_pixels_last_ = 0;
    cpu_pixels_changed_.reset();
    const auto stayed = std::chrono::duration_cast<std::chrono::seconds>(now - *entry).count();
    PENNON_INFO("pennon_render_software::hybrid",
                "Frames stayed on the GPU for {} s{}: let go of the CPU's pixels of {} caches its textures hold and {} "
                "not shown ({} MB), and the kept shape strips",
                stayed, due == StayRelease::Tight ? " (memory is tight: at once, KX-152)" : "", released.held,
                released.not_shown, fmt::format("{:.1f}", static_cast<double>(released.bytes) / (1 << 20)));
}

}  // namespace pennon_render_software::hybrid
