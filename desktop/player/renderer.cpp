/*
 * Builds the backend that draws a player and packs it with the pointers and text its users need.
 * The hybrid renderer is the normal choice, with the plain CPU renderer as the fallback; both get
 * the machine's memory figure and the partial-redraw option before being handed out.
 */
#include "desktop/player/renderer.hpp"

#include <algorithm>
#include <mutex>

#include "base/log.hpp"
#include "desktop/player/hybrid_window_renderer.hpp"
#include "platform/memory.hpp"
#include "render/software/backend/scratch.hpp"
#include "render/software/backend/software_backend.hpp"
#include "render/software/hybrid/hybrid_backend.hpp"
#include "render/software/hybrid/hybrid_switches.hpp"

namespace pennon_player {

void tell_machine_memory() {
    static std::once_flag told;
    std::call_once(told, [] {
        pennon_render_software::scratch::set_system_memory(pennon_platform::physical_memory().value_or(0));
    });
}

MadeRenderer make_cpu_renderer(const RendererSetup& setup) {
    auto soft = pennon_render_software::SoftwareRenderBackend::with_thread(std::max(setup.width, 1u),
                                                                           std::max(setup.height, 1u));
    tell_machine_memory();
    soft->set_partial_redraw(setup.partial_redraw);
    MadeRenderer made;
    // The raw pointer and the text are taken before the move below, which leaves soft null. The
    // pointer stays valid as long as made.backend does.
    made.cpu = soft.get();
    made.debug_info = soft->debug_info();
    made.backend = std::move(soft);
    return made;
}

MadeRenderer make_renderer(const RendererSetup& setup) {
    namespace hybrid = pennon_render_software::hybrid;
    if (!hybrid::enabled()) {
        PENNON_WARN("pennon_desktop::player",
                    "PENNON_RENDERER=gpu: the all-GPU path draws into a window's view, drawing on the CPU");
        return make_cpu_renderer(setup);
    }
    auto h = hybrid::HybridRenderBackend::with_raster_thread_bench(std::max(setup.width, 1u),
                                                                   std::max(setup.height, 1u), std::nullopt);
    tell_machine_memory();
    h->set_partial_redraw(setup.partial_redraw);
    MadeRenderer made;
    made.cpu = &h->cpu();
    // The adapter refers to the backend object itself, which stays in place when its unique_ptr is
    // moved. MadeRenderer declares window after backend, so the adapter is destroyed first.
    made.window = window_renderer_of(*h);
    made.debug_info = h->debug_info();
    made.backend = std::move(h);
    return made;
}

}  // namespace pennon_player
