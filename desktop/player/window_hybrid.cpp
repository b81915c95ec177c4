#include "desktop/player/window_hybrid.hpp"

#include <algorithm>

#include "desktop/player/renderer_rules.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/software/hybrid/hybrid_backend.hpp"

namespace pennon_player {

std::expected<MadeRenderer, std::string> make_window_hybrid(const RendererSetup& setup,
                                                            std::shared_ptr<pennon_render_gpu::Descriptors> device,
                                                            pennon_render_software::hybrid::WindowTarget* target,
                                                            std::uint32_t view_width, std::uint32_t view_height) {
    namespace hybrid = pennon_render_software::hybrid;
    if (auto refused = size_refusal(device->limits.max_texture_dimension_2d, view_width, view_height))
        return std::unexpected(std::move(*refused));
    std::optional<std::filesystem::path> notes;
    if (!setup.cache_folder.empty()) notes = std::filesystem::path(setup.cache_folder);
    auto h = hybrid::HybridRenderBackend::with_raster_thread_bench(std::max(setup.width, 1u),
                                                                   std::max(setup.height, 1u), std::move(notes));
    tell_machine_memory();
    h->set_window_target(target);
    // This host gives no trial context (no host identity): the GPU trial's
    // note is neither read nor written. Attaching reads the device's rules
    // and its notes and starts the pipeline warm-ups.
    h->attach_device(std::move(device));
    h->set_partial_redraw(setup.partial_redraw);
    MadeRenderer made;
    made.cpu = &h->cpu();
    made.debug_info = h->debug_info();
    made.backend = std::move(h);
    return made;
}

}  // namespace pennon_player
