// The GPU's frames as the router records them: their times (with the try's
// frames and freezes), their work and what the CPU would have taken for them.
#include <algorithm>
#include <cmath>

#include "base/log.hpp"
#include "render/software/hybrid/router/router.hpp"
#include "render/software/hybrid/router/router_time.hpp"
#include "render/software/hybrid/router/work_figures.hpp"

namespace pennon_render_software::hybrid {

// Books one closed frame. A frame is charged its wait or its worst time, whichever is longer, plus
// one budget if it counts, but no more than its span unless its wait alone is longer. With a 500
// ms span, 10 ms wait, 30 ms worst and 16 ms budget, 46 ms are charged and 454 go to gaps; against
// a w of 20, the excess is 26.
void TryLedger::settle(const TryFrame& f, float span, float w, float budget) {
    // Frames left out return before anything is charged, so they can't push the try towards its
    // cost limit.
    if (f.left_out) {
        left_out_ms += span;
        if (f.counts) ++left_out_frames;
        return;
    }
    const float charged =
        std::max(std::min(span, std::max(f.wait_ms, f.worst_ms) + (f.counts ? budget : 0.0f)), f.wait_ms);
    own_ms += charged;
    gaps_ms += std::max(span - charged, 0.0f);
    if (f.counts) ++frames;
    const float excess = std::max(charged - w, 0.0f);
    (f.ready ? ready_ms : light_ms) += excess;
    if (f.first) first_ms += excess;
}

// Matches a GPU time to the try frame it belongs to by start time, newest frame first. A time that
// started before both held frames is dropped, as its frame is already settled. Keeping the maximum
// means several reports for one frame aren't summed.
void Router::attribute_to_try(Instant started, float ms) {
    if (try_state_ != TryState::Open) return;
    TryFrame* frame = nullptr;
    if (open_try_frame_ && started >= open_try_frame_->started) {
        frame = &*open_try_frame_;
    } else if (closed_try_frame_ && started >= closed_try_frame_->started) {
        frame = &*closed_try_frame_;
    }
    if (frame != nullptr && !std::isnan(ms)) frame->worst_ms = std::max(frame->worst_ms, ms);
}

void Router::note_gpu_took(bool getting_ready, bool loading, bool no_freeze, Instant now, float ms, Instant started) {
    const bool finite = std::isfinite(ms);
    if (old_.timing) {
        // A running mean with a weight of one fifth: a figure of 20 ms and a new time of 30 ms
        // give 22.
        gpu_.figure = gpu_.figure ? *gpu_.figure + 0.2f * (ms - *gpu_.figure) : ms;
        gpu_.measured_at = now;
        if (!loading && finite) attribute_to_try(started, ms);
        return;
    }
    if (loading) {
        if (side_ != Side::Gpu || !stretch_.since) return;
        const float k = memory_tight_ ? 2.0f : 4.0f;
        // With a 16 ms budget the limit is 64 ms, or 32 when memory is tight. One frame within it
        // starts the count of slow time afresh.
        if (ms <= k * budget_ms_) {
            stretch_.over_since.reset();
            return;
        }
        if (!stretch_.over_since) {
            // The start is set back by the frame's own time, so a single 1.2 s frame over the
            // limit ends the stretch at once. It isn't set back past the clock's zero.
            const auto back = finite && ms > 0 ? from_seconds(ms / 1000.0) : Duration{0};
            stretch_.over_since = now - back < Instant{} ? now : now - back;
        }
        if (now - *stretch_.over_since >= std::chrono::seconds(1)) {
            stretch_.cut_at = now;
            end_load_stretch(now,
                             fmt::format("the GPU's frames took over {} frames' time ({} ms of {}) for {} s: weighed "
                                         "as they come, until the loads finish",
                                         k, ms, budget_ms_, 1),
                             true);
        }
        return;
    }
    if (finite) attribute_to_try(started, ms);
    note_gpu_ordinary(getting_ready, no_freeze, now, ms);
}

void Router::note_gpu_ordinary(bool getting_ready, bool no_freeze, Instant now, float ms) {
    // This comes before skip_times is looked at, so a frame whose time is skipped can still be
    // noted as a freeze. Outside a try, the longest freeze is kept, and it stays marked as getting
    // ready only if all those merged into it were.
    if (!no_freeze && std::isfinite(ms) && ms > 3000.0f) {
        if (try_state_ == TryState::Open) {
            try_freeze_ = std::max(try_freeze_.value_or(ms), ms);
        } else if (side_ == Side::Gpu && gpu_.frames_timed < 5) {
            if (prior_freeze_) {
                prior_freeze_ = std::pair{std::max(prior_freeze_->first, ms), prior_freeze_->second && getting_ready};
            } else {
                prior_freeze_ = std::pair{ms, getting_ready};
            }
            if (getting_ready) ++ready_freezes_;
        }
    }
    if (gpu_.skip_times > 0) {
        --gpu_.skip_times;
        return;
    }
    ++gpu_.frames_timed;
    if (!getting_ready) {
        if (gpu_.first.size() <= 4) gpu_.first.push_back(ms);
        if (try_state_ == TryState::Open) {
            // A CPU figure of 100 ms gives a limit of 200; one of 700 gives 1000, because of the
            // cap.
            const float limit = cpu_figure_ ? std::min(2.0f * *cpu_figure_, 1000.0f) : 1000.0f;
            if (ms > limit) {
                if (gpu_.frames_timed >= last_slow_timed_ + 10) try_slow_frames_.clear();
                // Stays true only while every slow frame in the current run is known to be alike;
                // an unknown answer counts as no. It must be worked out before the push, since an
                // empty list marks a new run.
                try_slow_like_ = (try_slow_frames_.empty() || try_slow_like_) && prior_frame_like(true) == true;
                last_slow_timed_ = gpu_.frames_timed;
                try_slow_frames_.push_back(ms);
                if (!try_rebased_ && prior_frame_like(false) == true) try_heavy_frames_.push(ms);
            }
        }
        gpu_.recent.push(ms);
    }
    gpu_.times.push(ms);
    // The time is paired with the newest work noted by note_gpu_frame. gpu_fixed_ms fits its line
    // through these pairs.
    if (auto w = gpu_.works.newest()) gpu_.pairs.push({*w, ms});
    ++gpu_.frames_measured;
    if (gpu_.moved_measures != UINT32_MAX) ++gpu_.moved_measures;
    gpu_.measured_at = now;
    gpu_.figure = trimmed_mean(floats_of(gpu_.times));
    // Frames spent getting ready neither start nor end the slow period.
    if (!getting_ready) {
        if (ms > 4.0f * budget_ms_) {
            if (!gpu_.slow_since) gpu_.slow_since = now;
        } else {
            gpu_.slow_since.reset();
        }
    }
}

// Moves try frames along by one step: the closed frame is settled, then the open one gets its span
// and becomes the closed one. Holding it back for one more frame lets a late GPU time still reach
// it through attribute_to_try. Settling must come first, or the older frame would be overwritten
// without being charged.
void Router::close_try_frame(Instant now) {
    if (closed_try_frame_) {
        const float w = std::max({cpu_figure_.value_or(0.0f), budget_ms_, 0.0f});
        try_ledger_.settle(*closed_try_frame_, closed_try_frame_->span_ms, w, budget_ms_);
        closed_try_frame_.reset();
    }
    if (open_try_frame_) {
        TryFrame f = *open_try_frame_;
        f.span_ms = router_ms(f.started, now);
        closed_try_frame_ = f;
        open_try_frame_.reset();
    }
}

bool Router::cpu_fit_closure() const {
    // The CPU fits the frame within its budget and beats the GPU's figure.
    return predicted_.last && gpu_.figure && *predicted_.last <= budget_ms_ && *predicted_.last < *gpu_.figure;
}

// Records a new frame on the GPU side: its entry in an open try, its work, and what the CPU would
// take for it, which feeds the streaks through count.
void Router::note_gpu_frame(const std::optional<Estimate>& estimate, Instant now) {
    if (side_ != Side::Gpu) return;
    const Estimate e = estimate.value_or(Estimate{});
    const double w = work(e);
    if (try_state_ == TryState::Open) {
        ++try_frames_;
        // The pending wait is cleared as it is read, so it is charged to one frame only.
        const auto wait = std::exchange(pending_wait_, std::nullopt);
        close_try_frame(now);
        TryFrame f;
        f.started = now;
        f.wait_ms = wait ? wait->first : 0.0f;
        f.left_out = stretch_.since.has_value();
        f.first = try_frames_ < 4;
        // Heavy means at least half the CPU's earlier work: 5 M or more against 10 M. This frame's
        // work isn't pushed yet, so the newest entry is the previous frame's, and a light frame
        // right after a heavy one is heavy too.
        const bool heavy =
            cpu_work_before_ && std::max(w, gpu_.works.newest().value_or(0.0)) >= 0.5 * *cpu_work_before_;
        f.ready = (wait && wait->second) || f.first || heavy;
        open_try_frame_ = f;
    }
    if (stretch_.since) {
        if (window_start_ && !window_paused_) window_paused_ = now;
        return;
    }
    gpu_.works.push(w);
    ++gpu_.works_noted;
    if (gpu_.works.full() && work_sent_) {
        auto sorted = doubles_of(gpu_.works);
        std::sort(sorted.begin(), sorted.end());
        // Once the works have drifted from those that sent frames here, the reference is dropped,
        // and the check for differing work below then holds for it.
        if (!alike(sorted[4], *work_sent_)) work_sent_.reset();
    }

    const auto samples = cpu_.sample_list();
    std::optional<float> p = predict(samples, e);
    const double floor_ms = w / (static_cast<double>(std::max<std::uint64_t>(around_.raster_threads, 1)) * 300000.0);
    if (p && !old_.prior && !fits_rule_ && samples.size() >= 5 && !old_.escape) {
        const double largest = largest_sample_work();
        // Predictions far beyond the samples may come out too low, so they are raised to a floor
        // set by the work: 12 M on 4 threads gives at least 10 ms.
        if (w >= 4.0 * largest && w >= 4.0 * static_cast<double>(around_.viewport_pixels)) {
            p = std::max(*p, static_cast<float>(floor_ms));
        }
    } else if (!p) {
        std::optional<double> rate;
        for (const auto& s : samples) {
            const double sw = work(s.estimate());
            // With no prediction, the dearest cost per work among samples of at least a viewport
            // is used, and dividing by 0.75 adds a third: 12 ms becomes 16. Smaller samples are
            // passed over, and if none qualifies there is no estimate.
            if (sw >= static_cast<double>(std::max<std::uint64_t>(around_.viewport_pixels, 1))) {
                rate = std::max(rate.value_or(0.0), s.ms / sw);
            }
        }
        if (rate) p = static_cast<float>(std::max(*rate * w, floor_ms) / 0.75);
    }
    // Said once for each count of samples, not on every GPU frame.
    if (samples.size() <= 4 && predicted_.cpu.empty() && said_too_few_for_ != samples.size()) {
        said_too_few_for_ = samples.size();
        PENNON_INFO(kRouterLogTarget,
                    "Frames on the GPU are weighed by {} frames the CPU drew, too few to learn its costs: {}",
                    samples.size(), p ? fmt::format("{} ms predicted", *p) : std::string("not at all, they stay"));
    }
    if (!p) {
        count(false, false, false, now);
        return;
    }
    // Must be set before the fit tests, since cpu_fit_closure reads it.
    predicted_.last = p;
    predicted_.last_estimate = e;
    if (e.damage > 0) predicted_.overdraw.push(*overdraw(e));
    predicted_.cpu.push(*p);
    predicted_.log_push(*p);
    bool fits = false;
    const float half = 0.5f * budget_ms_;
    if (old_.return_) {
        fits = gpu_.figure && ((*p <= half && *p < *gpu_.figure) || *p < 0.75f * *gpu_.figure);
    } else if (fits_policy()) {
        fits = *p <= half || (gpu_.figure && cpu_fit_closure());
    } else if (!gpu_.figure) {
        fits = *p <= half;
    } else if (*p <= half && *p < *gpu_.figure) {
        fits = true;
    } else {
        // With a 16 ms budget and a GPU figure of 20, 7 ms fits outright (under half the budget),
        // while 11 fits only through this ratio (under 12) and then also needs cpu_figures_hold,
        // unless the work differs.
        fits = *p < 0.6f * *gpu_.figure;
        bool differs = false;
        if (old_.prior || fits_rule_) {
            if (memory_tight_) {
                differs = true;
            } else {
                const auto gw = mean(doubles_of(gpu_.works));
                differs = !(gw && work_sent_ && alike(*gw, *work_sent_));
            }
        }
        if (fits && !differs) fits = cpu_figures_hold(now);
    }
    count(*p > budget_ms_, fits, false, now);
}

// Returns 0 without samples, which would let any work pass the "four times the largest" tests;
// both callers ask for five samples first.
double Router::largest_sample_work() const {
    double largest = 0;
    for (const auto& s : cpu_.samples) largest = std::max(largest, work(s.estimate()));
    return largest;
}

}  // namespace pennon_render_software::hybrid
