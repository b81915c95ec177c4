// The previous frame's kept command list goes at the next frame's start. Its
// free is a real part of a GPU frame (the GPU renderer keeps lists of its
// own), so after a GPU frame it is done on the frame worker, where shapes and
// CPU bitmaps hand their GPU copies over to this thread. A list that holds a
// GPU object itself (seen by the translation: Stage3D, a bitmap only the GPU
// holds, a shader blend) is freed here, since GPU objects are freed only on
// this thread; so is a list no translation looked at.
#include "render/software/hybrid/hybrid_backend.hpp"

namespace pennon_render_software::hybrid {

void HybridRenderBackend::drop_kept_commands() {
    const bool elsewhere = std::exchange(kept_free_elsewhere_, false);
    if (!kept_commands_) return;
    auto kept = std::move(*kept_commands_);
    kept_commands_.reset();
    if (!elsewhere || kept.commands().empty()) return;
    frame_worker_.post([list = std::move(kept)]() mutable { list = pennon_render::CommandList{}; });
}

}  // namespace pennon_render_software::hybrid
