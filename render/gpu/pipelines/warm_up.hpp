#pragma once
// Making a device's likely pipelines ahead of the first frames, on background
// threads, then saving the device's pipeline cache.
#include "render/gpu/env.hpp"
#include "render/webgpu/webgpu.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pennon_render_gpu {

class Descriptors;

// The starter's handle. Dropping it leaves the warm-up running to its end.
class WarmUp {
public:
    WarmUp() = default;
    WarmUp(std::shared_ptr<std::atomic<bool>> done, std::shared_ptr<std::atomic<bool>> stop)
        : done_(std::move(done)), stop_(std::move(stop)) {}
    // The caller's frames are busy; the warm-up threads don't read it.
    void set_paused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }
    // The first group (the plain draws' pipelines) is made.
    bool ready() const { return done_ && done_->load(); }
    // Nothing is left for the caller's own thread: always true.
    bool work() {
        ready();
        return true;
    }
    // Stops the warm-up after the jobs running now; answers the jobs dropped on this thread (none).
    std::uint32_t cancel() {
        if (stop_) stop_->store(true);
        return 0;
    }

private:
    std::shared_ptr<std::atomic<bool>> done_, stop_;
    bool paused_ = false;
};

// Starts the warm-up of a device for a target format and returns at once.
WarmUp warm_up_pipelines(std::shared_ptr<Descriptors> descriptors, pennon_webgpu::TextureFormat format);

// The jobs of one warm-up: the first `first_count` make the plain draws'
// pipelines at the High quality's sample count.
struct WarmUpJobs {
    std::vector<std::function<void()>> jobs;
    std::size_t first_count = 0;
};
WarmUpJobs warm_up_jobs(Descriptors& descriptors, pennon_webgpu::TextureFormat format, bool all);

// Workers for a number of processors online (none: unknown): half of them, 1 to 4.
std::uint32_t warm_up_workers(std::optional<unsigned> processors);

// Whether every pipeline is made ahead of time: on Qualcomm GPUs, or when
// PENNON_WARM_UP_ALL is set to anything but "0". With the reason for the log.
struct WarmUpAll {
    bool all = false;
    const char* reason = nullptr;
};
WarmUpAll decide_warm_up_all(const pennon_webgpu::AdapterInfo& info, const EnvLookup& env);
// The process-wide choice, made by the first device that asks.
bool warm_up_all(const Descriptors& descriptors);

}  // namespace pennon_render_gpu
