#pragma once
// The advanced-blend self-check on the live device set: started when the GPU
// side is made (the note says checking first), polled once a frame without
// waiting, its image judged against the reference equations.
#include <memory>
#include <optional>

#include "platform/clock.hpp"
#include "render/gpu/checks/pending_readback.hpp"
#include "render/software/hybrid/notes/advanced_note.hpp"
#include "render/software/hybrid/notes/advanced_verdict.hpp"

namespace pennon_render_gpu {
class Descriptors;
}

namespace pennon_render_software::hybrid::self_check {

struct AdvancedRun {
    std::shared_ptr<pennon_render_gpu::Descriptors> descriptors;
    pennon_render_gpu::PendingReadback pending;
};

// Writes the checking note, counts the path as checked here and submits the
// check's draws.
AdvancedRun start_advanced_check(std::shared_ptr<pennon_render_gpu::Descriptors> descriptors, Advanced& advanced,
                                 pennon_platform::Instant now);

// The answer once it is in (none while it may still come).
std::optional<advanced_note::Answer> poll_advanced_check(AdvancedRun& run, pennon_platform::Instant now);

}  // namespace pennon_render_software::hybrid::self_check
