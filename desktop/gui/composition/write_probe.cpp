/*
 * Decides whether the GUI can draw by checking for device loss on both sides of a small buffer
 * write.
 */
#include "desktop/gui/composition/write_probe.hpp"

#include "base/log.hpp"
#include "render/gpu/device/descriptors.hpp"

#include <array>
#include <atomic>

namespace pennon_gui::write_probe {

namespace {
std::atomic<bool> write_probe_said{false};
}

bool can_draw(const pennon_render_gpu::Descriptors& d, const pennon_webgpu::Buffer& probe,
              const std::function<void()>& request_redraw) {
    if (!d.lost->load() && !d.device.is_lost()) {
        static constexpr std::array<std::uint8_t, 4> zeros{};
        d.queue.write_buffer(probe, 0, zeros);
        // Read again so that a loss that shows up during the write is caught too.
        if (!d.lost->load() && !d.device.is_lost()) return true;
    }
    // `exchange` gives back the old value, so one caller alone logs; the flag is never cleared, so
    // a second loss stays quiet.
    if (!write_probe_said.exchange(true))
        PENNON_WARN("pennon_gui::composition", "GUI: skipped drawing the menus while the GPU device is lost");
    if (request_redraw) request_redraw();
    return false;
}

}  // namespace pennon_gui::write_probe
