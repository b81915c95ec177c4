// A scene change starts a room join of the memory policy: the shortness
// signals are weighed and the CPU side's scratch holds set for it.
#include "render/software/hybrid/hybrid_backend.hpp"

namespace pennon_render_software::hybrid {

bool HybridRenderBackend::note_scene_change() {
    frame_.scene_changed = true;
    memory_->join_starts(memory_frame(pennon_platform::now()), true);
    return false;
}

}  // namespace pennon_render_software::hybrid
