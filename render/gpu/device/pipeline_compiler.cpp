#include "render/gpu/device/pipeline_compiler.hpp"

#include "render/gpu/device/gpu_jobs.hpp"

#include <pthread.h>
#include <condition_variable>
#include <deque>
#include <thread>

namespace pennon_render_gpu {

struct PipelineCompiler::Shared {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::function<void()>> jobs;
    bool started = false;
    bool closed = false;
    bool held = false;
};

namespace {

void run(std::shared_ptr<PipelineCompiler::Shared> shared) {
    pthread_setname_np(pthread_self(), "pennon-pipeline");
    while (true) {
        std::function<void()> job;
        {
            std::unique_lock guard(shared->lock);
            shared->changed.wait(guard, [&] {
                return (!shared->jobs.empty() && !shared->held) || (shared->closed && shared->jobs.empty());
            });
            if (shared->jobs.empty()) return;
            job = std::move(shared->jobs.front());
            shared->jobs.pop_front();
        }
        job();
    }
}

}  // namespace

PipelineCompiler::PipelineCompiler() : shared_(std::make_shared<Shared>()) {}

PipelineCompiler::~PipelineCompiler() {
    std::lock_guard guard(shared_->lock);
    // Jobs already sent still run (they hold what they compile); then the thread ends.
    shared_->closed = true;
    shared_->held = false;
    shared_->changed.notify_all();
}

bool PipelineCompiler::send(std::function<void()> job) {
    std::lock_guard sender(sender_lock_);
    {
        std::lock_guard guard(shared_->lock);
        if (shared_->closed) return false;
    }
    if (!shared_->started) {
        try {
            std::thread(run, shared_).detach();
        } catch (const std::system_error&) {
            return false;  // compiled inline; the next send tries again
        }
        shared_->started = true;
    }
    auto counted = std::make_shared<GpuJob>(GpuJob::start());
    std::lock_guard guard(shared_->lock);
    shared_->jobs.push_back([job = std::move(job), counted]() mutable {
        // A process on its way out compiles nothing more; the guard still counts the job done.
        if (!gpu_jobs::ENDING.load()) job();
        // What it captured (the device set) goes while the job still counts.
        gpu_jobs::release(std::make_shared<std::function<void()>>(std::move(job)));
        counted.reset();
    });
    shared_->changed.notify_all();
    return true;
}

void PipelineCompiler::begin_frame(bool background) {
    frame.fetch_add(1);
    enabled.store(background);
}

bool PipelineCompiler::end_frame() {
    enabled.store(false);
    return waited.exchange(false);
}

void PipelineCompiler::hold_for_test(bool held) {
    std::lock_guard guard(shared_->lock);
    shared_->held = held;
    shared_->changed.notify_all();
}

}  // namespace pennon_render_gpu
