#pragma once
// When the device's newest submission was made, so that a caller sending
// frames from its own thread can tell whether recent work is still in flight
// and poll for it only then. One record is enough: polls find submissions
// done in order, so once the newest is done all are, and none older is younger.
#include "platform/clock.hpp"
#include "render/webgpu/webgpu.hpp"

#include <mutex>

namespace pennon_render_gpu {

class SubmissionLog {
public:
    // A submission made at `at`; an index not above the newest noted changes nothing.
    void note(pennon_webgpu::SubmissionIndex index, pennon_platform::Instant at);
    // Whether a submission made less than `age` before `now` is not done,
    // every submission up to `done` being done.
    bool young_pending(pennon_webgpu::SubmissionIndex done, pennon_platform::Instant now,
                       pennon_platform::Duration age) const;

private:
    mutable std::mutex lock_;
    pennon_webgpu::SubmissionIndex newest_ = 0;
    pennon_platform::Instant made_at_{};
};

}  // namespace pennon_render_gpu
