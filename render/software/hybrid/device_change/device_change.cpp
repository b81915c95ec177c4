#include "render/software/hybrid/device_change/device_change.hpp"

namespace pennon_render_software::hybrid {

void change_device(DeviceChange& c, MemoryPolicy& policy, OsMemoryCheck& os) {
    // 2. Another back end: the old GPU's speed is forgotten.
    if (c.backend_changed && c.router_forget_speed) c.router_forget_speed();
    // 3. The old device's memory levels.
    os.reset_levels();
    if (c.router_memory) c.router_memory(policy.memory_class_tight);
    // 4. The new adapter.
    policy.memory_is_ram = c.memory_is_ram;
    if (c.keep_gpu_side) *c.keep_gpu_side = false;
    if (c.clear_belt_keep) c.clear_belt_keep();
    std::optional<std::string> none;
    std::optional<std::string>& raster_off = c.raster_off ? *c.raster_off : none;
    // 5. A pending hang's verdict.
    if (c.pending_hang && *c.pending_hang && c.adapter) {
        const PendingHang hang = std::move(**c.pending_hang);
        c.pending_hang->reset();
        if (decide_hang(hang, *c.adapter, raster_off, c.notes) && c.count_loss) c.count_loss();
    }
    // 6. A software adapter's lock.
    if (raster_off && *raster_off == "a software adapter") raster_off.reset();
    // 7. The self-check starts over on the new device.
    if (c.self_check && *c.self_check) {
        ::pennon_render_software::self_check::Check& check = **c.self_check;
        check.probe.reset();
        check.restart();
        const auto& flags = self_check::caution(check.caution_step < 2 ? 1 : 2).flags;
        if (c.set_draw_caution && flags) c.set_draw_caution(*flags);
    }
    // 8. The device rules again.
    if (!raster_off) {
        const bool checking = c.self_check && c.self_check->has_value();
        if (!checking && c.gpu_raster_off) raster_off = c.gpu_raster_off();
        if (c.ask_return_rule) c.ask_return_rule();
        if (c.forget_gpu_figures && c.forget_gpu_figures()) {
            if (c.drop_first_warm_up) c.drop_first_warm_up();
        } else if (c.warm_up_pipelines) {
            c.warm_up_pipelines();
        }
    }
    // 9. Caches past the new device's texture limit.
    if (c.lose_caches_past_gpu_limit) c.lose_caches_past_gpu_limit();
}

}  // namespace pennon_render_software::hybrid
