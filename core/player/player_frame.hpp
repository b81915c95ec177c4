#pragma once
// Internal: the player's frame-loop and pacing state, and the timer run the
// tick uses. Kept out of player.hpp so that its users skip these headers.
#include <optional>

#include "core/frame/frame_loop.hpp"
#include "core/frame/frame_run.hpp"
#include "core/frame/gc_pacer.hpp"
#include "core/frame/smooth_motion.hpp"
#include "core/services/qe_stick.hpp"

namespace pennon_core {

struct UpdateContext;

struct PlayerFrame {
    FrameLoop loop;
    FrameRunState run;
    GcPacer pacer;
    SmoothMotion smooth;
    QeStick qe;
};

// Runs the due script timers through the script-machine seams; the time until
// the next one.
std::optional<double> run_due_timers(UpdateContext& ctx, double elapsed_ms);
// Runs the queued actions (after each script timer callback).
void run_queued_actions(UpdateContext& ctx);

}  // namespace pennon_core
