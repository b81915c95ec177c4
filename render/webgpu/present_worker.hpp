#pragma once
// A thread that takes a surface's presents, one at a time, so that the thread
// drawing the window goes on with its next frame while a present waits for
// the last one's drawing (a software adapter's present waits for it in full).
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace pennon_webgpu {

class PresentWorker {
public:
    using Job = std::function<void()>;
    PresentWorker() = default;
    PresentWorker(const PresentWorker&) = delete;
    PresentWorker& operator=(const PresentWorker&) = delete;
    ~PresentWorker() { stop(); }

    // Waits for the job handed before to end, then hands this one; the thread
    // starts with the first.
    void hand(Job job);
    // Hands this job without waiting: it runs after the running one, in place
    // of one handed before that has not started yet (that one is dropped).
    void offer(Job job);
    // Returns once no job is waiting or running: before anything a job uses is
    // touched elsewhere.
    void wait_idle();
    // Ends the thread after the job handed, if any.
    void stop();

private:
    void run();

    std::mutex lock_;
    std::condition_variable changed_;
    std::optional<Job> waiting_;
    bool running_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace pennon_webgpu
