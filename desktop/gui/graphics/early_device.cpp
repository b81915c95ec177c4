#include "desktop/gui/graphics/early_device.hpp"

#include <pthread.h>

namespace pennon_gui {

using namespace pennon_webgpu;

EarlyDevice::Made EarlyDevice::make(ApiSet apis, PowerPreference power) {
    Made made;
    made.instance = pennon_render_gpu::create_gpu_instance(apis, BackendOptions{}, true);
    made.device =
        pennon_render_gpu::request_adapter_and_device_on(apis, made.instance, nullptr, power, false, {}, &made.lines);
    return made;
}

std::unique_ptr<EarlyDevice> EarlyDevice::start(ApiSet apis, PowerPreference power) {
    return start_with(apis, power, &EarlyDevice::make);
}

std::unique_ptr<EarlyDevice> EarlyDevice::start_with(ApiSet apis, PowerPreference power, Maker maker) {
    std::unique_ptr<EarlyDevice> early(new EarlyDevice(apis, power));
    // std::async keeps what the thread raises for take() to raise again.
    early->made_ = std::async(std::launch::async, [apis, power, maker = std::move(maker)] {
        pthread_setname_np(pthread_self(), "gpu-device");
        return maker(apis, power);
    });
    return early;
}

EarlyDevice::~EarlyDevice() {
    if (!made_.valid()) return;
    // Let go of here, on the owner's thread. A panic the thread met ends the
    // process here, as it would have on the thread.
    (void)made_.get();
}

EarlyDevice::Made EarlyDevice::take() { return made_.get(); }

}  // namespace pennon_gui
