#include "render/software/backend/qos.hpp"

#include "base/log.hpp"

namespace pennon_render_software::qos {

void raise_frame_thread() {
    // Raising the nice value instead would need privileges we don't expect to
    // have, and would make frame threads compete with the main thread's scripts.
    if ((LOGGED.fetch_or(2) & 2) == 0) {
        PENNON_WARN("pennon_render_software::qos", "Couldn't set {} on a frame thread: {}", "user-interactive QoS",
                    "not applied (Linux has no QoS classes)");
    }
}

}  // namespace pennon_render_software::qos
