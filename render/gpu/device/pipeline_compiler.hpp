#pragma once
// The device set's background pipeline compiler: a thread
// "pennon-pipeline-compiler" started on the first job, running jobs one at a
// time in the order sent, with the frame bracket that says when a draw may be
// skipped for a pipeline still being compiled.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace pennon_render_gpu {

class PipelineCompiler {
public:
    PipelineCompiler();
    ~PipelineCompiler();
    PipelineCompiler(const PipelineCompiler&) = delete;
    PipelineCompiler& operator=(const PipelineCompiler&) = delete;

    // Hands a job to the compile thread; false when it could not (the caller compiles inline).
    bool send(std::function<void()> job);

    // The frame bracket of the backend: background compiles may be asked for only inside it.
    void begin_frame(bool background);
    // Ends it; true when a draw was skipped for a pipeline not ready (the frame is incomplete).
    bool end_frame();

    std::atomic<std::uint32_t> frame{0};
    std::atomic<bool> enabled{false};
    std::atomic<bool> waited{false};

    // Test hook: while held, the compile thread takes no job.
    void hold_for_test(bool held);

    struct Shared;

private:
    std::mutex sender_lock_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace pennon_render_gpu
