#include "render/gpu/device/submission_log.hpp"

namespace pennon_render_gpu {

void SubmissionLog::note(pennon_webgpu::SubmissionIndex index, pennon_platform::Instant at) {
    std::lock_guard guard(lock_);
    if (index <= newest_) return;
    newest_ = index;
    made_at_ = at;
}

bool SubmissionLog::young_pending(pennon_webgpu::SubmissionIndex done, pennon_platform::Instant now,
                                  pennon_platform::Duration age) const {
    std::lock_guard guard(lock_);
    if (newest_ <= done) return false;
    // A clock read before the note was taken counts as no time at all.
    const pennon_platform::Duration since = now > made_at_ ? now - made_at_ : pennon_platform::Duration::zero();
    return since < age;
}

}  // namespace pennon_render_gpu
