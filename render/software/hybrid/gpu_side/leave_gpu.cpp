#include "render/software/hybrid/gpu_side/leave_gpu.hpp"

namespace pennon_render_software::hybrid {

bool leave_gpu(Router& router, std::deque<GpuFrame>* frames, pennon_platform::Instant now, std::string_view reason,
               const std::function<void(std::string_view)>& release) {
    router.switch_to(Side::Cpu, now, reason);
    // Their completions now write into records no one reads.
    if (frames != nullptr) frames->clear();
    if (!router.mark_hopeless_after_leave()) return false;
    if (release) release(kGpuHopeless);
    return true;
}

}  // namespace pennon_render_software::hybrid
