/*
 * Starts the GPU's advanced-blend check and later turns its read-back into an answer. The run
 * returned by the start shares ownership of the descriptors and carries the pending read-back, so
 * the caller keeps it and passes it to each poll.
 */
#include "render/software/hybrid/self_check/advanced_device.hpp"

#include "base/panic.hpp"
#include "render/gpu/checks/advanced_judge.hpp"
#include "render/gpu/checks/advanced_objects.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/software/hybrid/self_check/advanced_poll.hpp"

namespace pennon_render_software::hybrid::self_check {

AdvancedRun start_advanced_check(std::shared_ptr<pennon_render_gpu::Descriptors> descriptors, Advanced& advanced,
                                 pennon_platform::Instant now) {
    advanced.start_check();
    AdvancedRun run{std::move(descriptors), {}};
    // The parameter has been moved from by now, so the check is started through the run's own
    // pointer.
    run.pending = run.descriptors->start_advanced_check();
    // The answer's age counts from the frame clock's instant.
    run.pending.started = now;
    return run;
}

std::optional<advanced_note::Answer> poll_advanced_check(AdvancedRun& run, pennon_platform::Instant now) {
    using pennon_render_gpu::PendingReadback;
    // The state is read again afterwards, because polling the device may have completed the
    // read-back.
    if (run.pending.poll() == PendingReadback::kPending) run.descriptors->device.poll(false);
    const std::uint8_t state = run.pending.poll();
    // Judging is passed as a callback, so the state and age are at hand before the buffer is
    // touched.
    return advanced_answer(state, run.pending.started, now, [&] {
        const auto objects = run.descriptors->advanced_check_objects;
        // A mapped read-back is the objects' own.
        if (!objects) pennon::panic("The advanced-blend check's read-back was mapped without its objects");
        auto bytes = pennon_webgpu::buffer_mapped_range(objects->readback.buffer, 0, objects->readback.size);
        // The bytes lie in the mapped buffer and must be judged before it is unmapped.
        auto misses = pennon_render_gpu::advanced_check::judge(bytes);
        pennon_webgpu::buffer_unmap(objects->readback.buffer);
        return misses;
    });
}

}  // namespace pennon_render_software::hybrid::self_check
