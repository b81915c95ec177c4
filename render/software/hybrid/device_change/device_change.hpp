#pragma once
// A new device set under the window (the device was lost and replaced, or
// the window moved to another GPU): what was learned of the old device goes,
// a pending hang is judged, the self-check starts over and the device rules
// are asked again.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "render/software/hybrid/device_change/blank_check.hpp"
#include "render/software/hybrid/device_change/pending_hang.hpp"
#include "render/software/hybrid/memory/os_memory_check.hpp"

namespace pennon_render_software::hybrid {

// The backend's state a device change resets, and the parts it reaches.
struct DeviceChange {
    const pennon_webgpu::AdapterInfo* adapter = nullptr;  // the new device's
    bool backend_changed = false;                         // its back end differs from the one recorded
    bool memory_is_ram = true;                            // gpu_memory_is_ram of the new device set

    std::optional<std::string>* raster_off = nullptr;
    std::optional<PendingHang>* pending_hang = nullptr;
    std::optional<::pennon_render_software::self_check::Check>* self_check = nullptr;
    bool* keep_gpu_side = nullptr;
    HangNotes notes;

    // Each optional.
    std::function<void()> router_forget_speed;  // leave_far_slower's record, no_try_until, no_try_wait 60 s
    std::function<void(bool)> router_memory;    // the router's memory_tight; its level mark cleared
    std::function<void()> clear_belt_keep;      // the presenter's mark that keeps its staging belt
    std::function<void()> count_loss;           // a hang put down to the change counts as any loss
    std::function<void(const std::array<bool, 3>&)> set_draw_caution;
    std::function<std::optional<std::string>()> gpu_raster_off;  // the device rules for the new adapter
    std::function<void()> ask_return_rule;     // the fits rule again, tell_return, start_slower_by_rule
    std::function<bool()> forget_gpu_figures;  // the start rule marked the router to forget them
    std::function<void()> drop_first_warm_up;
    std::function<void()> warm_up_pipelines;
    std::function<void()> lose_caches_past_gpu_limit;
};

// Runs the device change in its order; `memory_is_ram` and the policy's
// memory levels follow the new device.
void change_device(DeviceChange& change, MemoryPolicy& policy, OsMemoryCheck& os);

}  // namespace pennon_render_software::hybrid
