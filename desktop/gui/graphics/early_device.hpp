#pragma once
// The first graphics step's instance, adapter and device, made on a thread of
// their own while the main thread makes the window: loading the drivers and
// making a device is most of a start's wait, and none of it needs the window.
// The step takes them on the main thread once the window's surface exists;
// from then on they are the main thread's alone.
#include "render/gpu/device/device_request.hpp"
#include "render/webgpu/webgpu.hpp"

#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace pennon_gui {

class EarlyDevice {
public:
    struct Made {
        pennon_webgpu::Instance instance;
        // Until made: no adapter, on no API.
        std::expected<pennon_render_gpu::GpuDevice, pennon_render_gpu::DeviceError> device =
            std::unexpected(pennon_render_gpu::NoAdapter{});
        // The device request's decision lines, for the taker to log.
        std::vector<std::string> lines;
    };
    using Maker = std::function<Made(pennon_webgpu::ApiSet, pennon_webgpu::PowerPreference)>;

    // A thread making an instance for `apis` that window surfaces can be made
    // on, the adapter `power` picks (no surface to check yet) and its device.
    static std::unique_ptr<EarlyDevice> start(pennon_webgpu::ApiSet apis, pennon_webgpu::PowerPreference power);
    // The same with another maker (tests).
    static std::unique_ptr<EarlyDevice> start_with(pennon_webgpu::ApiSet apis, pennon_webgpu::PowerPreference power,
                                                   Maker maker);
    // Waits for the thread; whatever was not taken is let go here.
    ~EarlyDevice();
    EarlyDevice(const EarlyDevice&) = delete;
    EarlyDevice& operator=(const EarlyDevice&) = delete;

    // Whether a step of these APIs and this preference may take it.
    bool made_for(pennon_webgpu::ApiSet apis, pennon_webgpu::PowerPreference power) const {
        return apis == apis_ && power == power_;
    }
    bool taken() const { return !made_.valid(); }
    // Waits for the thread, once; a panic on it is raised again here.
    Made take();

    // What the thread does by default.
    static Made make(pennon_webgpu::ApiSet apis, pennon_webgpu::PowerPreference power);

private:
    EarlyDevice(pennon_webgpu::ApiSet apis, pennon_webgpu::PowerPreference power) : apis_(apis), power_(power) {}
    pennon_webgpu::ApiSet apis_;
    pennon_webgpu::PowerPreference power_;
    std::future<Made> made_;
};

}  // namespace pennon_gui
