/*
 * Builds the player's hybrid renderer for a window and shares the machine's RAM figure with the
 * CPU-side caches. The view size is checked against the device first, then the backend is made,
 * given its target and device, and handed over with the pointers the window needs.
 */
#include "desktop/player/window_hybrid.hpp"

#include <algorithm>

#include "desktop/player/hybrid_window_renderer.hpp"
#include "desktop/player/renderer_rules.hpp"
#include "memory/memory_ceiling.hpp"
#include "platform/memory.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/shape_keep.hpp"
#include "render/software/backend/scratch.hpp"
#include "render/software/hybrid/hybrid_backend.hpp"
#include "render/software/strip/strip_cache.hpp"

namespace pennon_player {

// The setters take no renderer, so the figure is not tied to the one being built. When capped_ram
// gives nothing, the three keep the setting they had.
void tell_cpu_side_memory(std::optional<std::uint64_t> system) {
    const auto ram = capped_ram(system, pennon_memory::memory_ceiling::device_ram::test_override());
    if (!ram) return;
    pennon_render_software::strip_cache::set_system_memory(*ram);
    pennon_render_software::scratch::set_system_memory(*ram);
    pennon_render::shape_cache::set_system_memory(*ram);
}

// `device` must not be null, since its limits are read before anything is built. A refused view
// therefore costs no backend and starts no warm-up.
std::expected<MadeRenderer, pennon::Error> make_window_hybrid(const RendererSetup& setup,
                                                              std::shared_ptr<pennon_render_gpu::Descriptors> device,
                                                              pennon_render_software::hybrid::WindowTarget* target,
                                                              std::uint32_t view_width, std::uint32_t view_height) {
    namespace hybrid = pennon_render_software::hybrid;
    if (auto refused = size_refusal(device->limits.max_texture_dimension_2d, view_width, view_height))
        return std::unexpected(pennon::Error(std::move(*refused)));
    std::optional<std::filesystem::path> notes;
    // An empty folder setting stays nullopt rather than becoming an empty path.
    if (!setup.cache_folder.empty()) notes = std::filesystem::path(setup.cache_folder);
    // A width or height of 0 is raised to 1, so the backend is never made with an empty side.
    auto h = hybrid::HybridRenderBackend::with_raster_thread_bench(std::max(setup.width, 1u),
                                                                   std::max(setup.height, 1u), std::move(notes));
    tell_cpu_side_memory(pennon_platform::physical_memory());
    h->set_window_target(target);
    // This host gives no trial context (no host identity): the GPU trial's
    // note is neither read nor written. Attaching reads the device's rules
    // and its notes and starts the pipeline warm-ups.
    h->attach_device(std::move(device));
    h->set_partial_redraw(setup.partial_redraw);
    MadeRenderer made;
    // Taken while h still owns the backend, because the move below empties h. The pointer stays
    // good only as long as made.backend lives.
    made.cpu = &h->cpu();
    made.window = window_renderer_of(*h);
    made.debug_info = h->debug_info();
    made.backend = std::move(h);
    return made;
}

}  // namespace pennon_player
