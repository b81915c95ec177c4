// Frames leave the GPU: the caches whose CPU pixels went for it are lost, so
// that the next frame draws them again.
#include "render/software/hybrid/hybrid_backend.hpp"

namespace pennon_render_software::hybrid {

void HybridRenderBackend::lose_caches() {
    frame_.caches_lost = true;
    let_go_caches_.lose();
    released_caches_.lose();
}

}  // namespace pennon_render_software::hybrid
