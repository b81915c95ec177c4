/*
 * Asks the submissions, by the device's collected index, for young work, and polls only while
 * there is some.
 */
#include "render/gpu/device/young_work.hpp"

#include "render/gpu/device/descriptors.hpp"

namespace pennon_render_gpu::waits {

bool young_work_pending(const Descriptors& d, pennon_platform::Duration age) {
    if (d.lost->load()) return false;
    return d.submissions->young_pending(d.device.collected_index(), pennon_platform::now(), age);
}

bool poll_young_work(Descriptors& d, pennon_platform::Duration age) {
    if (d.submit_thread || !young_work_pending(d, age)) return false;
    const auto t0 = pennon_platform::now();
    d.device.poll(false);
    waits_record().note(t0, pennon_platform::now());
    // Asked again with a fresh clock, as the poll may have collected the work.
    return young_work_pending(d, age);
}

}  // namespace pennon_render_gpu::waits
