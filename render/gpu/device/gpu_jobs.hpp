#pragma once
// Background GPU jobs (pipeline warm-ups, pipeline cache saves): counted
// while they run, so that a device replacement and the process's exit can
// wait for them, each for a bounded time.
#include <atomic>
#include <chrono>
#include <memory>
#include <utility>

namespace pennon_render_gpu {

namespace gpu_jobs {
// Set when the process begins to exit: jobs start no new work.
extern std::atomic<bool> ENDING;
// Background jobs running now.
unsigned running();
// Waits until no job runs, at most `timeout`: the jobs running when it began and those left.
std::pair<unsigned, unsigned> wait(std::chrono::milliseconds timeout);
// Before a lost device is replaced: waits up to `limit` and says how it went; false when some still run.
bool wait_for_finish(std::chrono::milliseconds limit = std::chrono::seconds(2));
// At exit: sets ENDING and waits up to half a second; a second call only looks.
// When it gives up, it still waits for releases already under way.
void wait_at_exit();
// Drops what a job held (its device set) while the job still counts. Once the
// exit has given up waiting it is kept for good instead: the driver and the
// libraries its destructors would call into may be torn down by then.
void release(std::shared_ptr<void> held);
}  // namespace gpu_jobs

// One counted job, from its start to its drop.
class GpuJob {
public:
    static GpuJob start();
    GpuJob(GpuJob&& other) noexcept : counted_(std::exchange(other.counted_, false)) {}
    GpuJob& operator=(GpuJob&&) = delete;
    ~GpuJob();

private:
    GpuJob() = default;
    bool counted_ = false;
};

}  // namespace pennon_render_gpu
