/*
 * Works out the harness's memory limits once, at construction, from physical memory and its test
 * override, then measures the process afresh on each publish against that same ceiling.
 */
#include "core/loading/tests/harness_ceiling.hpp"

#include "memory/alloc_admission.hpp"
#include "memory/memory_ceiling.hpp"
#include "platform/clock.hpp"
#include "platform/memory.hpp"
#include "platform/memory_footprint.hpp"

namespace pennon_loading::testing {

HarnessCeiling::HarnessCeiling()
    : room_(pennon_frontend::ceiling_room(pennon_platform::physical_memory(),
                                          pennon_memory::memory_ceiling::device_ram::test_override())) {
    pennon_memory::alloc_admission::set_hard_basis(room_.low_water);
}

void HarnessCeiling::publish() {
    const auto footprint = pennon_platform::process_footprint();
    // Without a footprint reading, nothing is published for this call.
    if (!footprint) return;
    guard_.publish_with(pennon_platform::now(), *footprint, room_.fallback_ceiling, false, false);
}

}  // namespace pennon_loading::testing
