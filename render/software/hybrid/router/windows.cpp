// The 2-second counting windows and their streaks, and the notes other parts
// feed in: freezes, GPU frame times, memory sheds and the verdict on the first
// CPU frames back.
#include <algorithm>
#include <cmath>

#include "base/log.hpp"
#include "render/software/hybrid/router/router.hpp"
#include "render/software/hybrid/router/router_time.hpp"

namespace pennon_render_software::hybrid {

// Takes one frame at a time and returns early until the window holds 4 frames and spans 2 s. Then
// the shares of the window move the streaks and the counts start again from zero.
void Router::count(bool missed, bool fit, bool quicker, Instant now) {
    if (auto paused = std::exchange(window_paused_, std::nullopt); paused && window_start_) {
        // Moving the start by the length of the pause keeps paused time out of the 2 s. A window
        // begun at 10 s, paused at 11 and resumed at 14 now starts at 13, with one second counted.
        if (now > *paused) *window_start_ += now - *paused;
    }
    if (!window_start_) window_start_ = now;
    ++window_frames_;
    window_missed_ += missed ? 1 : 0;
    window_fit_ += fit ? 1 : 0;
    window_quicker_ += quicker ? 1 : 0;
    if (window_frames_ < 4 || now < *window_start_ || now - *window_start_ < std::chrono::seconds(2)) return;

    const double f = window_frames_;
    const bool half = window_missed_ / f >= 0.5;
    // More than 5% of frames near the budget make a window count towards slowness even if few were
    // missed. After a switch that holds only once the decayed wait has passed; until then half the
    // frames must be missed.
    if (window_near_ / f > 0.05) {
        if (!switched_at_) {
            near_budget_ = !half;
            ++slow_streak_;
        } else {
            const bool waited = now - *switched_at_ >= decayed_wait(now);
            near_budget_ = !half && waited;
            slow_streak_ = (half || waited) ? slow_streak_ + 1 : 0;
        }
    } else {
        near_budget_ = false;
        slow_streak_ = half ? slow_streak_ + 1 : 0;
    }
    // 19 fitting frames of 20 pass, while 18 of 20 pass only with old_.return_. A window that
    // fails also drops the prediction log.
    if (window_fit_ / f >= (old_.return_ ? 0.9 : 0.95)) {
        ++fit_streak_;
    } else {
        fit_streak_ = 0;
        predicted_.log.clear();
    }
    quicker_streak_ = window_quicker_ / f >= 0.95 ? quicker_streak_ + 1 : 0;
    window_start_ = now;
    window_frames_ = window_missed_ = window_fit_ = window_quicker_ = window_near_ = 0;
}

void Router::note_prior_freeze(bool getting_ready, float ms) {
    // Freezes of 3 s or less are ignored, as are NaN and infinity.
    if (!(ms > 3000.0f) || !std::isfinite(ms)) return;
    if (try_state_ == TryState::Open) {
        try_freeze_ = std::max(try_freeze_.value_or(ms), ms);
    } else if (side_ == Side::Gpu && gpu_.frames_timed < 5) {
        // Stays true only while each freeze noted so far came during getting ready; one that did
        // not turns it false for those that follow.
        const bool ready = (!prior_freeze_ || prior_freeze_->second) && getting_ready;
        prior_freeze_ = std::pair{std::max(prior_freeze_ ? prior_freeze_->first : ms, ms), ready};
        if (getting_ready) ++ready_freezes_;
    }
}

// Works out the frame's start from its duration. A duration that is negative, not finite or longer
// than the clock's time since its epoch leaves the start at now.
void Router::note_gpu(Instant now, float ms) {
    Instant start = now;
    if (std::isfinite(ms) && ms >= 0) {
        const Duration back = from_seconds(ms / 1000.0);
        if (now.time_since_epoch() >= back) start = now - back;
    }
    note_gpu_took(false, false, false, now, ms, start);
}

// The first shed opens a 2 s span and records the largest CPU cache figure as the peak. A later
// one restarts the 2 s once, and further ones change nothing but last_shed_ when fresh.
void Router::note_shed(Instant now, bool fresh) {
    if (fresh) last_shed_ = now;
    if (!shed_.end) {
        shed_.end = now + std::chrono::seconds(2);
        shed_.peak = 0;
        for (auto c : cpu_.caches) shed_.peak = std::max(shed_.peak, c);
        shed_.extended = false;
        shed_.frames = 0;
    } else if (!shed_.extended) {
        shed_.extended = true;
        shed_.end = now + std::chrono::seconds(2);
    }
}

void Router::probe_verdict(bool undo, float cpu_ms, float gpu_ms, double work_figure) {
    // The exchange clears the pending mark whatever the verdict, so a verified try is reported
    // once.
    if (std::exchange(cpu_try_pending_, false)) {
        PENNON_INFO(kRouterLogTarget,
                    "Verified try of the CPU (KX-147): its frames took {} ms against the hopeless GPU's {} of a {} ms "
                    "frame: {}",
                    cpu_ms, gpu_ms, budget_ms_, undo ? "undone, back to the GPU" : "frames stay on the CPU");
    }
    if (!undo) return;
    PENNON_INFO(kRouterLogTarget,
                "The CPU took {} ms a frame since frames came back, more than the GPU's {} that sent them (KX-129): "
                "back to the GPU at once",
                cpu_ms, gpu_ms);
    // Reached only on undo; the switch itself is not made here but left as a request with the
    // figures behind it.
    return_request_ = ReturnRequest{cpu_ms, gpu_ms, work_figure};
}

}  // namespace pennon_render_software::hybrid
