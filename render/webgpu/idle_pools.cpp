// Emptying the device's pools kept for later submissions, when a user of the
// device lets go of its memory.
#include <algorithm>

#include "render/webgpu/vk_internal.hpp"

namespace pennon_webgpu {

IdleReleased Device::release_idle() const {
    IdleReleased out;
    if (!impl_) return out;
    DeviceImpl& d = *impl_;
    std::vector<Buffer> chunks;
    {
        std::lock_guard guard(d.queue_lock);
        const SubmissionIndex done = d.completed();
        auto idle = [&](const Buffer& spare) {
            // A spare is let go only when the GPU has finished its last use and no pending write
            // still holds it in writes_keep.
            return spare->last_use.load() <= done &&
                   std::find(d.writes_keep.begin(), d.writes_keep.end(), spare) == d.writes_keep.end();
        };
        for (auto& spare : d.staging_spares) {
            // The move leaves a null handle behind, which the erase below removes.
            if (idle(spare)) chunks.push_back(std::move(spare));
        }
        std::erase_if(d.staging_spares, [](const Buffer& b) { return !b; });
    }
    for (const auto& chunk : chunks) out.upload_bytes += chunk->desc.size;
    // Cleared after queue_lock is released, so a buffer whose last handle this is gets destroyed
    // outside the lock. The sizes had to be added up first.
    chunks.clear();
    std::vector<CmdSlot> slots;
    {
        std::lock_guard guard(d.slot_lock);
        slots.swap(d.free_slots);
        out.command_lists = static_cast<std::uint32_t>(d.spare_lists.size());
        d.spare_lists.clear();
    }
    for (const auto& slot : slots) d.destroy_slot(slot);
    out.command_encoders = static_cast<std::uint32_t>(slots.size());
    return out;
}

}  // namespace pennon_webgpu
