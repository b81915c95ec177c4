#include "render/gpu/device/gpu_jobs.hpp"

#include "base/log.hpp"
#include "platform/clock.hpp"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace pennon_render_gpu {

namespace {
// Never destroyed: the exit's wait, registered by the first job before either
// is made, would run after their destructors, and detached jobs use them after it.
std::mutex& lock() {
    static auto* m = new std::mutex;
    return *m;
}
std::condition_variable& changed() {
    static auto* c = new std::condition_variable;
    return *c;
}
unsigned count = 0;
// Set when the exit stops waiting; releases under way at that moment.
bool abandoned = false;
unsigned releasing = 0;
constexpr const char* kGpuJobsTarget = "pennon_render_gpu::jobs";
}  // namespace

namespace gpu_jobs {
std::atomic<bool> ENDING{false};

unsigned running() {
    std::lock_guard guard(lock());
    return count;
}

std::pair<unsigned, unsigned> wait(std::chrono::milliseconds timeout) {
    std::unique_lock guard(lock());
    const unsigned at_start = count;
    changed().wait_for(guard, timeout, [] { return count == 0; });
    return {at_start, count};
}

namespace {
std::int64_t ms_since(pennon_platform::Instant since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(pennon_platform::now() - since).count();
}
}  // namespace

bool wait_for_finish(std::chrono::milliseconds limit) {
    const auto t0 = pennon_platform::now();
    auto [at_start, left] = wait(limit);
    if (left != 0) {
        PENNON_WARN(kGpuJobsTarget,
                    "GPU: {} background jobs of the old device still run after {} ms; replacing it anyway", left,
                    ms_since(t0));
        return false;
    }
    PENNON_INFO(kGpuJobsTarget,
                "GPU: background jobs of the old device finished ({} waited for, {} ms) before the replacement "
                "is made",
                at_start, ms_since(t0));
    return true;
}

void wait_at_exit() {
    if (ENDING.exchange(true)) {
        wait(std::chrono::milliseconds(0));
        return;
    }
    const auto t0 = pennon_platform::now();
    auto [at_start, left] = wait(std::chrono::milliseconds(500));
    if (left != 0) {
        {
            // A release that began before this point finishes first; later ones keep what they hold.
            std::unique_lock guard(lock());
            abandoned = true;
            changed().wait_for(guard, std::chrono::seconds(2), [] { return releasing == 0; });
        }
        PENNON_WARN(kGpuJobsTarget, "GPU: {} background jobs still run at exit after {} ms; exiting anyway", left,
                    ms_since(t0));
    } else if (at_start != 0)
        PENNON_INFO(kGpuJobsTarget, "GPU: {} background jobs finished at exit ({} ms)", at_start, ms_since(t0));
}
void release(std::shared_ptr<void> held) {
    {
        std::lock_guard guard(lock());
        if (abandoned) {
            // Reachable for good, so a leak check does not count it.
            static auto* kept = new std::vector<std::shared_ptr<void>>;
            kept->push_back(std::move(held));
            return;
        }
        ++releasing;
    }
    held.reset();
    {
        std::lock_guard guard(lock());
        --releasing;
    }
    changed().notify_all();
}
}  // namespace gpu_jobs

GpuJob GpuJob::start() {
    // Jobs run on detached threads: the process waits for them briefly when it exits.
    static const bool registered = [] { return std::atexit(gpu_jobs::wait_at_exit) == 0; }();
    (void)registered;
    GpuJob job;
    std::lock_guard guard(lock());
    ++count;
    job.counted_ = true;
    return job;
}

GpuJob::~GpuJob() {
    if (!counted_) return;
    {
        std::lock_guard guard(lock());
        --count;
    }
    changed().notify_all();
}

}  // namespace pennon_render_gpu
