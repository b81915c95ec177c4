#include "desktop/player/renderer.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "render/software/backend/software_backend.hpp"
#include "render/software/hybrid/hybrid_backend.hpp"
#include "render/software/hybrid/hybrid_switches.hpp"

namespace pennon_player {

MadeRenderer make_cpu_renderer(const RendererSetup& setup) {
    auto soft = pennon_render_software::SoftwareRenderBackend::with_thread(std::max(setup.width, 1u),
                                                                           std::max(setup.height, 1u));
    soft->set_partial_redraw(setup.partial_redraw);
    MadeRenderer made;
    made.cpu = soft.get();
    made.debug_info = soft->debug_info();
    made.backend = std::move(soft);
    return made;
}

MadeRenderer make_renderer(const RendererSetup& setup) {
    namespace hybrid = pennon_render_software::hybrid;
    if (!hybrid::enabled()) {
        PENNON_WARN("pennon_desktop::player",
                    "PENNON_RENDERER=gpu: this build has no GPU renderer, drawing on the CPU");
        return make_cpu_renderer(setup);
    }
    auto h = hybrid::HybridRenderBackend::with_raster_thread_bench(std::max(setup.width, 1u),
                                                                   std::max(setup.height, 1u), std::nullopt);
    h->set_partial_redraw(setup.partial_redraw);
    MadeRenderer made;
    made.cpu = &h->cpu();
    made.debug_info = h->debug_info();
    made.backend = std::move(h);
    return made;
}

}  // namespace pennon_player
