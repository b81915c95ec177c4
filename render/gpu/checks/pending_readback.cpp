/*
 * Starts mapping a readback buffer and returns at once with a shared state, which the callback
 * settles later for poll() to read.
 */
#include "render/gpu/checks/pending_readback.hpp"

namespace pennon_render_gpu {

PendingReadback map_check_readback(const CheckReadback& readback, pennon_platform::Instant started) {
    PendingReadback pending{std::make_shared<std::atomic<std::uint8_t>>(PendingReadback::kPending), started};
    // Claims the buffer in one atomic step; if it was already claimed, the flag stays set for the
    // earlier mapping's callback to clear.
    if (readback.mapping->exchange(true)) {
        pending.state->store(PendingReadback::kFailed);
        return pending;
    }
    // The callback only stores: it runs on whichever thread polls the device.
    pennon_webgpu::buffer_map_async(
        readback.buffer, pennon_webgpu::MapMode::Read, 0, readback.size,
        [state = pending.state, mapping = readback.mapping](pennon_webgpu::MapResult r) {
            mapping->store(false);
            state->store(r == pennon_webgpu::MapResult::Success ? PendingReadback::kMapped : PendingReadback::kFailed,
                         std::memory_order_release);
        });
    return pending;
}

}  // namespace pennon_render_gpu
