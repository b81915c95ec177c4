#include "render/gpu/checks/fetch_background.hpp"

#include "base/log.hpp"
#include "platform/thread.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/gpu_jobs.hpp"

#include <system_error>
#include <thread>

namespace pennon_render_gpu::fetch_check {

namespace {
constexpr const char* kFetchCheckTarget = "pennon_render_gpu::fetch_check";
}

bool make_in_background(std::shared_ptr<Descriptors> descriptors, pennon_webgpu::TextureFormat frames,
                        std::uint32_t samples, ObjectsSender sender) {
    try {
        // The job token is held for the thread's whole run, so that shutdown waits for it.
        std::thread([d = std::move(descriptors), frames, samples, sender = std::move(sender),
                     job = GpuJob::start()]() mutable {
            (void)pennon_platform::set_current_thread_name("pennon-fetch-check");
            auto made = make_objects(*d, frames, samples);
            std::optional<CheckObjects> objects;
            if (made) {
                objects = std::move(*made);
            } else {
                PENNON_WARN(kFetchCheckTarget, "Fetch self-check (KX-234): couldn't make its objects: {}",
                            made.error().message);
            }
            // A closed channel gives the value back, dropped here.
            sender.send(std::move(objects));
            // The device set goes before the job ends (captures go in no set
            // order): shutdown waits for the job, and the process may end then.
            gpu_jobs::release(std::move(d));
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

}  // namespace pennon_render_gpu::fetch_check
