#include "desktop/player/renderer.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "render/software/backend/cpus.hpp"
#include "render/software/backend/software_backend.hpp"

namespace pennon_player {

MadeRenderer make_cpu_renderer(const RendererSetup& setup) {
    PENNON_INFO("pennon_desktop::player", "Rasterizing frames on {} threads",
                pennon_render_software::engine::raster_threads());
    auto soft = pennon_render_software::SoftwareRenderBackend::with_thread(std::max(setup.width, 1u),
                                                                           std::max(setup.height, 1u));
    soft->set_partial_redraw(setup.partial_redraw);
    MadeRenderer made;
    made.cpu = soft.get();
    made.debug_info = soft->debug_info();
    made.backend = std::move(soft);
    return made;
}

}  // namespace pennon_player
