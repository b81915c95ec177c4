#include "render/software/hybrid/memory/router_hooks.hpp"

namespace pennon_render_software::hybrid {

void reach_router(BackendMemory::Frame& frame, Router& router) {
    frame.shed_lately = Router::shed_lately(router.last_shed(), frame.now);
    frame.moved_for_memory_lately = router.memory_wait().holds(frame.now);
    frame.note_shed = [&router](pennon_platform::Instant at, bool fresh) { router.note_shed(at, fresh); };
    // The level-tight mark has no reader in the router: only the tight flag is kept.
    frame.set_router_memory = [&router](bool tight, bool) {
        const bool changed = router.memory_tight() != tight;
        router.set_memory_tight(tight);
        return changed;
    };
    frame.tell_return = [&router] { router.tell_return(); };
}

}  // namespace pennon_render_software::hybrid
