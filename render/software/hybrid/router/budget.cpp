// The frame budget: one frame's time, given by the frame-rate and refresh
// operations. A change of more than 5% measures the GPU afresh and adjusts the
// counting window.
#include <algorithm>

#include "base/log.hpp"
#include "render/software/hybrid/router/router.hpp"
#include "render/software/hybrid/router/work_figures.hpp"

namespace pennon_render_software::hybrid {

namespace {
// Subtracts without going below zero, as the unsigned counters would otherwise wrap to huge
// values.
std::uint32_t budget_less(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : 0; }
}  // namespace

void Router::set_budget(float ms) {
    const float before = budget_ms_;
    budget_ms_ = ms;
    // The new budget is stored even when the change is too small to act on: 16 to 16.5 ms takes
    // effect but leaves the window and figures alone.
    if (std::min(before, ms) * 1.05f >= std::max(before, ms)) return;
    if (side_ == Side::Gpu) {
        gpu_.times.clear();
        gpu_.recent.clear();
        gpu_.pairs.clear();
        gpu_.frames_measured = 0;
    }
    const bool shrank = ms < before;
    if (window_start_) {
        PENNON_INFO(kRouterLogTarget,
                    "A frame's time went {} -> {} ms (the movie's frame rate or the display's refresh changed): the "
                    "router's window {}",
                    before, ms,
                    shrank ? "starts over, keeping the frames that were late" : "keeps the frames that were on time");
    }
    if (shrank) {
        window_start_.reset();
        window_paused_.reset();
        // Computed before window_frames_ is overwritten. It is the least number of late frames
        // that must also have counted as fitting: of 100 frames, 10 missed and 95 fit, so at least
        // 5 were both.
        window_fit_ = budget_less(window_missed_ + window_fit_, window_frames_);
        window_frames_ = window_missed_;
        window_near_ = std::min(window_near_, window_missed_);
        window_quicker_ = 0;
        fit_streak_ = 0;
        predicted_.log.clear();
    } else {
        // A longer budget may make the late frames count as on time, so they are taken out of each
        // counter before window_missed_ is zeroed: 100 frames with 10 missed become 90.
        window_frames_ = budget_less(window_frames_, window_missed_);
        window_quicker_ = budget_less(window_quicker_, window_missed_);
        window_fit_ = budget_less(window_fit_, window_missed_);
        window_missed_ = 0;
        window_near_ = 0;
        slow_streak_ = 0;
        near_budget_ = false;
    }
    // A verdict that is due for another reason than a rate change is left as it is.
    if (side_ != Side::Gpu || (verdict_due_ && !rate_changed_)) return;
    std::optional<float> w;
    // Only a budget clearly above the one the CPU missed can bring frames back. If frames left at
    // 16 ms and the CPU's figure is 25, a 33 ms budget makes the verdict due, while a 20 ms one
    // clears it.
    if (!memory_tight_ && ms > 1.05f * left_budget_ms_) {
        const auto predicted = floats_of(predicted_.cpu);
        w = middle_mean(predicted);
        if (!w) w = cpu_figure_;
    }
    if (w) {
        const bool fit = ms >= *w;
        verdict_due_ = rate_changed_ = fit;
        settle_start_.reset();
        if (fit) {
            PENNON_INFO(kRouterLogTarget,
                        "Frames left the CPU at {} ms a frame, missing a {} ms frame: they come back to it, as it fits "
                        "{}, if the GPU, measured at this rate, is no quicker and misses it",
                        cpu_figure_.value_or(0.0f), left_budget_ms_, ms);
        }
    } else {
        verdict_due_ = rate_changed_ = false;
        settle_start_.reset();
    }
}

}  // namespace pennon_render_software::hybrid
