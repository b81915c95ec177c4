// Moving frames between the sides: what each move resets, whether it costs a
// credit, the try it opens or ends, and how the waits grow and decay.
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/log.hpp"
#include "render/software/hybrid/router/router.hpp"
#include "render/software/hybrid/router/router_time.hpp"
#include "render/software/hybrid/router/work_figures.hpp"

namespace pennon_render_software::hybrid {

namespace {
constexpr auto kMoveTenMinutes = std::chrono::seconds(600);
}

void Router::forget_gpu() {
    gpu_.figure.reset();
    gpu_.measured_at.reset();
    gpu_.times.clear();
    gpu_.works.clear();
    gpu_.pairs.clear();
    gpu_.recent.clear();
    gpu_.first.clear();
    predicted_.cpu.clear();
    work_sent_.reset();
    gpu_.frames_measured = 0;
    gpu_.slow_since.reset();
    came_back_lately_ = false;
    around_.gpu_hopeless = false;
}

// Called by switch_to when frames leave for the CPU with a try open; the try ends up Pending or
// Ended. It must run before gpu_couldnt_draw_ is cleared.
void Router::end_try_on_move(Instant now) {
    if (gpu_couldnt_draw_ && !try_freeze_) {
        try_state_ = TryState::Pending;
        PENNON_INFO(kRouterLogTarget,
                    "The GPU's try came back unmeasured (it couldn't draw): tried again later (KX-199)");
        return;
    }
    const TryLedger t = prior_tally(now);
    // w is what a frame may take at no cost, so just the time beyond it counts against the try.
    // With w at 50 ms, 20 frames taking 3000 ms in all cost 3000 - 20 * 50 = 2000 ms; a quicker
    // try costs 0, not a negative sum.
    const float w = std::max(cpu_figure_.value_or(0.0f), budget_ms_);
    const float cost_ms = std::max(t.own_ms - static_cast<float>(t.frames) * w, 0.0f);
    // Two or more slow frames give their minimum, so one outlier can't set the figure alone. With
    // nothing measured g stays infinite, and the CPU's figure can't exceed it below.
    float g = std::numeric_limits<float>::infinity();
    if (try_slow_frames_.size() >= 2) {
        g = *std::min_element(try_slow_frames_.begin(), try_slow_frames_.end());
    } else if (!try_slow_frames_.empty()) {
        g = try_slow_frames_.front();
    } else if (gpu_.figure) {
        g = *gpu_.figure;
    }
    bool counted = true;
    bool minute = false;
    // Three cases: false ends the try uncounted for 60 s, true counts it in full, and empty, which
    // does not equal false, leaves it to the figures below.
    if (try_end_ready_ == false) {
        counted = false;
        minute = true;
    } else if (!try_end_ready_) {
        if (cpu_figure_ && *cpu_figure_ > g) {
            counted = false;
            minute = true;
        } else if (!try_freeze_ && ended_tries_ == 0 && gpu_.recent.size() < 5) {
            // A first try cut short before 5 recent frames is counted but keeps the 60 s stay.
            minute = true;
        }
    }
    Duration stay = std::chrono::seconds(60);
    if (counted) {
        if (!minute) {
            // The stay is 100 times the try's cost, doubled for each counted end before this one:
            // a cost of 2 s gives 200 s at first, 400 s after one such end and the cap of 1800 s
            // after four.
            const double base = std::max(100.0 * cost_ms / 1000.0, 60.0);
            const double s = std::min(base * std::pow(2.0, std::min<std::uint32_t>(ended_tries_, 16)), 1800.0);
            stay = from_seconds(s);
        }
        ++ended_tries_;
    }
    try_state_ = TryState::Ended;
    ended_ms_ = g;
    ended_until_ = now + stay;
    PENNON_INFO(
        kRouterLogTarget,
        "The GPU's try ended ({} ms a frame, the CPU's {}; it cost {} s over {} s of its frames' own time, load "
        "stretches, moves for memory and {} s between frames that no frame drew left out): frames stay on the "
        "CPU for {} s (KX-199)",
        g, cpu_figure_.value_or(0.0f), cost_ms / 1000.0f, t.own_ms / 1000.0f, t.gaps_ms / 1000.0f, whole_seconds(stay));
}

// Order matters: the credit question is settled first as later steps need it, the CPU's recent
// frames are read before they are cleared, and the return wait decays from the old switched_at_
// before that is replaced. Whether the move is allowed is not tested here.
void Router::switch_to(Side to, Instant now, std::string_view reason) {
    PENNON_INFO(kRouterLogTarget, "Frames go to the {}: {}", side_name(to), reason);
    const bool to_gpu = to == Side::Gpu;
    if (!to_gpu) end_load_stretch(now, "frames went to the CPU", false);
    if (to_gpu) memory_wait_.came_back(now);

    // 3. Whether the move costs a credit.
    const auto request = std::exchange(return_request_, std::nullopt);
    // A move to the CPU costs a credit; one to the GPU is free when a return request or the CPU's
    // back check stands behind it. The request is taken out on either move, so it can't reach a
    // later one.
    bool counted = true;
    if (to_gpu && request) {
        counted = false;
        work_sent_ = request->work;
    } else if (to_gpu && cpu_.back_check) {
        counted = false;
        work_sent_ = mean(doubles_of(cpu_.works)).value_or(0.0);
    }
    cpu_.back_check.reset();
    const bool unmade = std::exchange(unmade_, false);

    if (!to_gpu) {
        // 4. To the CPU.
        previous_leave_ = std::exchange(leave_note_, LeaveNote{});
        verified_start_asked_.reset();
        const bool started_lately = verified_started_ && now - *verified_started_ < kMoveTenMinutes;
        // A verified try still running, or one kept but left within ten minutes of its start,
        // counts as come back. The wait doubles from now: 60 s becomes 120, then 240, 480 and at
        // most 600.
        if (verified_gpu_try_ || (verified_kept_ && started_lately)) {
            verified_wait_ = std::min<Duration>(2 * verified_wait_, kMoveTenMinutes);
            verified_next_ = now + verified_wait_;
            ++verified_back_;
            verified_work_ = cpu_work_before_;
            PENNON_INFO(kRouterLogTarget,
                        "The GPU's verified try came back ({} this session, KX-147): the next no sooner "
                        "than {} s{}",
                        verified_back_, whole_seconds(verified_wait_),
                        verified_back_ >= 2 ? ", and for other work" : "");
        } else if (started_lately) {
            verified_wait_ = std::min<Duration>(2 * verified_wait_, kMoveTenMinutes);
            verified_next_ = now + verified_wait_;
        }
        verified_gpu_try_ = verified_kept_ = false;
        if (std::exchange(tried_again_, false)) {
            ++tried_again_back_;
            came_back_lately_ = true;
            PENNON_INFO(kRouterLogTarget,
                        "The GPU tried again came back ({} of {} this session, KX-126): only a scene change or lighter "
                        "frames try it again",
                        tried_again_back_, 2);
        }
        cpu_.times.clear();
        cpu_.works.clear();
        cpu_.back_figure = previous_leave_.watch ? std::optional<float>(previous_leave_.gpu_ms) : std::nullopt;
    } else {
        // 5. To the GPU.
        leave_note_ = previous_leave_ = LeaveNote{};
        // The asking instant must equal the move's now exactly: a caller that reads the clock
        // again between the decision and the move gets an ordinary move.
        const bool verified = counted && verified_start_asked_ == now;
        verified_start_asked_.reset();
        // found_slower_ has to be read before the exchange below empties it.
        tried_again_ = counted && !verified && !unmade && !found_slower_ && gpu_about_as_slow().first;
        cpu_try_pending_ = false;
        gpu_.slow_since.reset();
        passes_base_ = around_.render_passes;
        layers_base_ = around_.layers;
        msaa_base_ = around_.msaa_resolves;
        if (std::exchange(forget_gpu_figures_, false)) forget_gpu();
        if (std::exchange(found_slower_, std::nullopt)) {
            ++tries_again_;
            PENNON_INFO(kRouterLogTarget,
                        "Trying the GPU again ({} of {} this session): the CPU's frames got far heavier than its were",
                        tries_again_, 2);
        }
        // The CPU's figure for the comparison to come: its warm figure when it
        // is like the recent frames, which then gives the work and overdraw.
        cpu_figure_ = median(floats_of(cpu_.times));
        // Cleared first, so that without a fitting warm figure they stay empty rather than
        // describe an earlier stay.
        cpu_work_before_.reset();
        cpu_overdraw_before_.reset();
        if (const auto& warm = cpu_.warm) {
            const auto recent_work = mean(doubles_of(cpu_.works));
            std::optional<double> recent_overdraw;
            double boxes = 0;
            double damage = 0;
            // Summed before dividing, so larger frames weigh more: boxes 300 over damage 100 and
            // 300 over 300 give 600 / 400 = 1.5, not the mean 2.0. With no damage the overdraw
            // stays unknown and counts as alike.
            for (const auto& [ms, e] : cpu_.lately) {
                boxes += static_cast<double>(e.boxes);
                damage += static_cast<double>(e.damage);
            }
            if (damage != 0) recent_overdraw = boxes / damage;
            const bool work_like = !recent_work || alike(warm->work, *recent_work);
            const bool overdraw_like =
                !warm->overdraw_known || !recent_overdraw || alike(warm->overdraw, *recent_overdraw);
            if (work_like && overdraw_like) {
                cpu_figure_ = warm->ms;
                cpu_work_before_ = warm->work;
                if (warm->overdraw_known) cpu_overdraw_before_ = warm->overdraw;
            }
        }
        left_budget_ms_ = budget_ms_;
        verified_gpu_try_ = verified;
        if (verified) verified_started_ = now;
        verified_kept_ = false;
        verdict_due_ = tried_again_ || (near_budget_ && slow_streak_ > 0 && cpu_figure_ && *cpu_figure_ <= budget_ms_);
        // The GPU's times, pairs and figure are kept, so an ordinary return starts from the
        // earlier figure; it takes forget_gpu to drop them.
        gpu_.works.clear();
        gpu_.first.clear();
        gpu_.recent.clear();
        predicted_.cpu.clear();
        predicted_.overdraw.clear();
        gpu_.frames_timed = 0;
        gpu_.frames_measured = 0;
        gpu_.works_noted = 0;
        gpu_.moved_measures = 0;
        gpu_.skip_times = 3;
    }

    // 6. The GPU's try.
    bool try_handled = false;
    // A try opens on a move that costs a credit, with an empty ledger; a free move leaves Pending
    // or Ended standing.
    if ((try_state_ == TryState::Pending || try_state_ == TryState::Ended) && to_gpu && counted && !unmade) {
        try_state_ = TryState::Open;
        try_slow_frames_.clear();
        try_freeze_.reset();
        try_heavy_frames_.clear();
        try_rebased_ = false;
        try_started_ = now;
        try_excluded_ = Duration{0};
        TryFrame f;
        f.started = now;
        f.ready = true;
        f.first = true;
        open_try_frame_ = f;
        closed_try_frame_.reset();
        try_frames_ = 0;
        try_ledger_ = TryLedger{};
        try_end_ready_.reset();
        pending_wait_.reset();
        try_handled = true;
    } else if (try_state_ == TryState::Open && to_gpu && unmade) {
        // The time without GPU frames is left out of the still open try: unmade at 100 s and back
        // at 107 s adds 7 s. The min makes it 0 when the clock has gone backwards.
        if (unmade_at_) try_excluded_ += now - std::min(now, *unmade_at_);
        try_slow_frames_.clear();
        try_handled = true;
    } else if (try_state_ == TryState::Open && !to_gpu) {
        end_try_on_move(now);
        try_handled = true;
    }
    if (try_handled) {
        prior_freeze_.reset();
        ready_freezes_ = 0;
        far_slower_frames_ = 0;
    }
    gpu_couldnt_draw_ = false;

    // 7, 8. The return wait decays with quiet time and doubles on a quick return to the GPU.
    if (switched_at_) return_wait_ = decayed_wait(now);
    if (to_gpu) {
        if (switched_at_ && now - *switched_at_ < kMoveTenMinutes) {
            // Applied after the decay: 10 s becomes 20, and 160 becomes 300, not 320.
            return_wait_ = std::min<Duration>(2 * return_wait_, std::chrono::seconds(300));
            PENNON_INFO(kRouterLogTarget,
                        "Frames went back to the GPU soon after coming back: what moves them off a side that keeps up "
                        "waits {} s now",
                        whole_seconds(return_wait_));
        }
        rate_changed_ = false;
        settle_start_.reset();
        cpu_.skip_back = cpu_.aside_back = 0;
        shed_ = ShedWindow{};
    } else {
        verdict_due_ = rate_changed_ = false;
        settle_start_.reset();
        cpu_.skip_back = cpu_.aside_back = 3;
    }

    // 9, 10, 11.
    cpu_.back_frames.clear();
    // Emptied this late because the overdraw sum above reads it.
    cpu_.lately.clear();
    predicted_.log.clear();
    cpu_.jump_work.reset();
    hopeless_frames_ = 0;
    side_ = to;
    side_since_ = now;
    // A return after the GPU stopped making frames keeps the old switched_at_ and costs no credit,
    // though moves_ and side_since_ still change.
    if (to_gpu && unmade) {
        unmade_at_.reset();
    } else {
        switched_at_ = now;
        if (counted) credits_ = std::max(credits_ - 1.0f, 0.0f);
    }
    ++moves_;
    window_start_.reset();
    window_paused_.reset();
    said_ = false;
}

// Both notes are hidden from switch_to and put back after, so this move neither forgets the GPU's
// figures nor uses up one of the tries again. A credit still goes by switch_to's rules;
// restore_credits can give it back.
void Router::switch_uncounted(Instant now) {
    const auto found = std::exchange(found_slower_, std::nullopt);
    const bool forget = std::exchange(forget_gpu_figures_, false);
    switch_to(Side::Gpu, now, "the CPU's rasterizing panicked");
    found_slower_ = found;
    forget_gpu_figures_ = forget;
}

// Works after the leave because a move to the CPU keeps frames_measured and the figure. At a
// budget of 41.67 ms the figure must pass 83.33 ms; exactly twice is not enough, and a NaN figure
// marks nothing.
bool Router::mark_hopeless_after_leave() {
    if (old_.escape || !memory_tight_ || gpu_.frames_measured < 5 || !gpu_.figure ||
        !(*gpu_.figure > 2.0f * budget_ms_)) {
        return false;
    }
    around_.gpu_hopeless = true;
    return true;
}

}  // namespace pennon_render_software::hybrid
