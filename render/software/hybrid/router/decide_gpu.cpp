// The decision while frames are on the GPU: the GPU can't draw, the try's own
// rules, freezes, the verdict of its frames, far slower or hopeless frames,
// a verified try of the CPU, and the return to the CPU when it fits.
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/log.hpp"
#include "render/software/hybrid/router/router.hpp"
#include "render/software/hybrid/router/router_time.hpp"
#include "render/software/hybrid/router/work_figures.hpp"

namespace pennon_render_software::hybrid {

// Returns a decision only when the try must end with the CPU drawing. An empty result means the
// try goes on, or that it was just judged for the GPU, and decide_gpu then runs its later tests in
// the same call.
std::optional<Decision> Router::decide_try(Instant now) {
    if (try_freeze_) {
        return Decision{Side::Cpu, fmt::format("the GPU's try froze the game for {} ms on one frame, over the {} s "
                                               "limit, getting ready or not (KX-199)",
                                               *try_freeze_, 3)};
    }
    // Time in try_excluded_ extends the wait: with 20 s excluded, this fires 80 s after the start.
    // It doesn't return, so the tests below still see the same call.
    if (try_heavy_frames_.size() < 9 && now - try_started_ >= try_excluded_ + std::chrono::seconds(60)) {
        prior_rebase(fmt::format("{} s on the GPU without {} frames as heavy as those that sent frames to it", 60, 9));
    }
    // note_gpu_ordinary fills this list with frames over its limit and clears it when ten or more
    // timed frames passed since the last slow one, so two lone spikes far apart don't end a try.
    // The smallest entry is reported because every listed frame took at least that long.
    if (try_slow_frames_.size() >= 2) {
        const float m = *std::min_element(try_slow_frames_.begin(), try_slow_frames_.end());
        const std::string limit =
            m > 1000.0f
                ? fmt::format("{} ms", 1000)
                : fmt::format("{}x the CPU's {} ms", 2, cpu_figure_.value_or(std::numeric_limits<float>::infinity()));
        return Decision{Side::Cpu, fmt::format("the GPU's try took {} ms a frame or more for {} frames, over {}", m,
                                               try_slow_frames_.size(), limit)};
    }
    if (cpu_figure_) {
        const float c = *cpu_figure_;
        const TryLedger t = prior_tally(now);
        // Frames are charged against the larger of the CPU's figure and the budget, so a CPU
        // quicker than the frame doesn't make the test stricter. With a figure of 20 ms and a 16
        // ms budget, 40 frames that took 1900 ms are 1900 - 40 * 20 = 1100 ms over, which ends the
        // try.
        const float w = std::max(c, budget_ms_);
        const float excess = t.own_ms - static_cast<float>(t.frames) * w;
        if (excess > 1000.0f) {
            // Records what the excess was mostly spent on: 700 ms on ready frames against 400 ms
            // on light ones gives true. No ready excess at all, or more on light frames, gives
            // false and the message's "stray end".
            try_end_ready_ = t.ready_ms > 0 && t.light_ms <= t.ready_ms;
            const std::string suffix =
                budget_ms_ > c ? fmt::format(" (weighed as a frame's time, {} ms)", budget_ms_) : std::string();
            const std::string end = *try_end_ready_ ? std::string() : std::string(": a stray end");
            return Decision{
                Side::Cpu,
                fmt::format("the GPU's try cost {} s over the CPU's {} ms a frame{} in {} s of its frames' own time, "
                            "past {} s; of what frames took over it, {} s on frames getting the side ready, its first "
                            "{} or heavy ones ({} s on its first {}), {} s on light ones; {} s between frames that no "
                            "frame drew (or whose GPU time wasn't in yet) left out{} (KX-199)",
                            excess / 1000.0f, c, suffix, t.own_ms / 1000.0f, 1, t.ready_ms / 1000.0f, 3,
                            t.first_ms / 1000.0f, 3, t.light_ms / 1000.0f, t.gaps_ms / 1000.0f, end)};
        }
    }
    // Winning needs nine measured frames and a strictly lower GPU figure, so a tie leaves the try
    // open. Once the state is Judged, the ledger stops growing and decide_gpu no longer calls this
    // method.
    if (gpu_.frames_measured >= 9 && gpu_.figure && cpu_figure_ && *cpu_figure_ > *gpu_.figure &&
        prior_like_quicker(*cpu_figure_)) {
        try_state_ = TryState::Judged;
        PENNON_INFO(
            kRouterLogTarget,
            "Router: the GPU's one try took {} ms a frame, the CPU {}: the faster side draws from here (KX-199)",
            *gpu_.figure, *cpu_figure_);
    }
    return std::nullopt;
}

// Settles a pending verdict by comparing both sides' figures. When the GPU wins, the pending flags
// are cleared; when it doesn't but a switch isn't allowed yet, verdict_due_ stays set and the
// question comes up again on the next call.
std::optional<Decision> Router::decide_verdict(Instant now) {
    if (!verdict_due_ || gpu_.frames_measured < 9 || !gpu_.figure || !cpu_figure_) return std::nullopt;
    const float g = *gpu_.figure;
    const float c = *cpu_figure_;
    float cpu_ms = c;
    float gpu_ms = g;
    const auto for_frames = cpu_for_gpu_frames();
    // Both times should be for like work. The CPU's time is replaced by its estimate for the GPU's
    // own frames where there is one; otherwise the GPU's time is moved to the work the CPU had
    // before. Only one of the two is ever adjusted.
    if (tried_again_ || verified_gpu_try_) {
        if (for_frames) {
            cpu_ms = *for_frames;
        } else if (cpu_work_before_) {
            gpu_ms = gpu_ms_at(*cpu_work_before_).value_or(g);
        }
    } else if (for_frames && rate_changed_) {
        cpu_ms = *for_frames;
    }
    // The comparison is strict, so equal times count against the GPU. Each flag is read and
    // cleared in one step, so what follows from it happens once per verdict.
    if (cpu_ms > gpu_ms) {
        verdict_due_ = false;
        if (std::exchange(tried_again_, false)) tried_again_back_ = 0;
        if (std::exchange(verified_gpu_try_, false)) {
            verified_kept_ = true;
            PENNON_INFO(
                kRouterLogTarget,
                "Verified try of the GPU (KX-147): {} frames took it {} ms, the CPU {} of a {} ms frame: frames "
                "stay on the GPU",
                gpu_.frames_measured, gpu_ms, cpu_ms, budget_ms_);
        }
        if (std::exchange(rate_changed_, false)) left_budget_ms_ = budget_ms_;
        return std::nullopt;
    }
    // With tight memory, a changed rate alone doesn't move frames: the verdict is dropped rather
    // than left to be asked again.
    if (rate_changed_ && memory_tight_) {
        verdict_due_ = rate_changed_ = false;
        return std::nullopt;
    }
    if (rate_changed_) {
        // After a changed rate, being slower isn't enough: the GPU must miss the budget and the
        // CPU must meet it. At 8 ms, a GPU at 10 and a CPU at 7 move the frames, while a CPU at 9
        // doesn't.
        if (gpu_ms > budget_ms_ && budget_ms_ >= cpu_ms && may_switch(now)) {
            record_leave_note(gpu_ms);
            return Decision{Side::Cpu, fmt::format("the GPU took {} ms of a {} ms frame, no quicker than the CPU's {} "
                                                   "ms, which missed the {} ms frame they left it at",
                                                   gpu_ms, budget_ms_, cpu_ms, left_budget_ms_)};
        }
        return std::nullopt;
    }
    if (!may_escape_keeping(now, 0)) return std::nullopt;
    record_leave_note(gpu_ms);
    if (verified_gpu_try_) {
        return Decision{Side::Cpu, fmt::format("verified try of the GPU (KX-147): {} frames took it {} ms, no quicker "
                                               "than the CPU's {} of a {} ms frame{}",
                                               gpu_.frames_measured, gpu_ms, cpu_ms, budget_ms_, work_note())};
    }
    if (tried_again_) {
        return Decision{Side::Cpu,
                        fmt::format("the GPU tried again took {} ms a frame, no quicker than the CPU's {} ms for them "
                                    "(KX-126){}",
                                    gpu_ms, cpu_ms, work_note())};
    }
    return Decision{Side::Cpu, fmt::format("the GPU took {} ms a frame, no quicker than the CPU's {} ms of a {} ms "
                                           "frame, which fit them",
                                           gpu_ms, cpu_ms, budget_ms_)};
}

// Runs the tests in order and the first one that decides wins; an empty result keeps frames on the
// GPU. The order matters: being unable to draw comes before any weighing, and the ordinary return
// to the CPU comes last.
std::optional<Decision> Router::decide_gpu(const std::optional<Estimate>& estimate,
                                           const std::optional<std::string>& gpu_cannot_draw, Instant now,
                                           std::optional<std::pair<float, bool>> freeze) {
    // G1, G2.
    if (gpu_cannot_draw) {
        gpu_couldnt_draw_ = true;
        return Decision{Side::Cpu, fmt::format("the GPU can't draw: {}", *gpu_cannot_draw)};
    }
    // For 30 s after gpu_only_seen_ nothing below runs, not even the rules of an open try.
    if (gpu_only_seen_ && now - *gpu_only_seen_ < std::chrono::seconds(30)) return std::nullopt;
    // G3: the try.
    if (try_state_ == TryState::Open) {
        if (auto d = decide_try(now)) return d;
    }
    // G4: a freeze before a try.
    if (freeze && !old_.escape && side_since_ && now - *side_since_ < std::chrono::seconds(60)) {
        const auto c = cpu_left_here();
        const auto [f, ready] = *freeze;
        // The freeze must also be long next to the CPU's own time: with 800 ms on the CPU, a 3100
        // ms freeze stays under 4 * 800 = 3200 and is let pass.
        if (c && f > 4.0f * *c) {
            // The exemption covers one freeze only. note_gpu_ordinary counts those met while
            // getting ready, so at the second the count is 2 and the else branch leaves.
            if (ready && freeze_ended_try_ && ready_freezes_ < 2) {
                PENNON_INFO(kRouterLogTarget,
                            "Router: the GPU's try froze the game for {} ms getting ready, a freeze having ended a try "
                            "this session: its first such frame, it's weighed on its measured frames, a second ends it "
                            "(KX-222)",
                            f);
            } else {
                return leave_far_slower(
                    now,
                    fmt::format("the GPU's try froze the game for {} ms on one frame, over the {} s "
                                "limit and {} times the CPU's {}, {}",
                                f, 3, 4, *c, ready ? "getting ready" : "not getting ready"),
                    ready ? 1 : 0, f, *c);
            }
        }
    }
    // G5, G6: the verdict, once a changed rate has settled.
    bool settling = false;
    if (rate_changed_) {
        // The clock starts at the first decision that sees the changed rate. During these 2 s only
        // the verdict is held back; the tests below still run.
        if (!settle_start_) settle_start_ = now;
        settling = now - *settle_start_ < std::chrono::seconds(2);
    }
    if (!settling) {
        if (auto d = decide_verdict(now)) return d;
    }
    // G7: far slower at once.
    if (!old_.escape && gpu_.frames_timed <= 4 && side_since_ && now - *side_since_ < std::chrono::seconds(60) &&
        cpu_figure_ && gpu_.first.size() >= 2) {
        const auto sw = stay_work();
        const float c = *cpu_figure_;
        // Taking the smaller of the two newest frames means both must be slow, so a single spike
        // can't trigger this. With a CPU figure of 10 ms and a 16 ms budget, frames of 45 and 300
        // ms give 45, which passes both 40 and 32.
        const float m = std::min(gpu_.first[gpu_.first.size() - 1], gpu_.first[gpu_.first.size() - 2]);
        if (left_alike(sw.has_value(), sw.value_or(0.0)) && m > 4.0f * c && m > 2.0f * budget_ms_) {
            return leave_far_slower(
                now, fmt::format("the GPU took {} ms a frame or more, over {} times the CPU's {}", m, 4, c), 2, m, c);
        }
    }
    // G8: measured slower on like work.
    if (auto slower = gpu_measured_slower(5, now); slower && may_switch(now)) {
        const Duration t = no_try_wait_;
        no_try_wait_ = std::min<Duration>(2 * t, std::chrono::seconds(300));
        no_try_until_ = now + t;
        no_try_ms_ = slower->gpu_ms;
        record_leave_note(slower->gpu_ms);
        return Decision{Side::Cpu, fmt::format("the GPU took {} ms a frame, the CPU's own frames {} ms {} s ago for "
                                               "like work (measured, KX-198): no new try for {} s",
                                               slower->gpu_ms, slower->cpu_ms, slower->seconds_ago, whole_seconds(t))};
    }
    // G9: coming back would draw the caches again.
    const auto back = coming_back();
    bool jump = false;
    // A jump is work far beyond what the CPU's samples cover: with 3 M as the largest sample and 2
    // M viewport pixels, coming back must need 12 M or more. It blocks both the hopeless test and
    // the return at the end.
    if (!old_.return_ && back && cpu_.samples.size() >= 5 && !old_.escape) {
        const double w = work(*back);
        jump = w >= 4.0 * largest_sample_work() && w >= 4.0 * static_cast<double>(around_.viewport_pixels);
    }
    // G10: hopeless GPU frames.
    const auto k = cpu_for_gpu_frames();
    const std::uint64_t need = memory_tight_ ? 5 : 9;
    if (!jump && !old_.escape && cpu_figures_hold(now) && gpu_.frames_measured >= need && gpu_.figure &&
        *gpu_.figure > 2.0f * budget_ms_ && k) {
        const float g = *gpu_.figure;
        // The CPU's time is taken pessimistically, as the larger of its estimate and its last
        // figure when the work is alike. It must still be under three quarters of the GPU's: 40 ms
        // against 25 passes, since 30 > 25.
        const float c = std::max(*k, cpu_left_alike() ? cpu_figure_.value_or(0.0f) : 0.0f);
        if (0.75f * g > c) {
            ++hopeless_frames_;
            const float recent = *median(floats_of(gpu_.times));
            // The figure can be raised by a few slow frames, so the median of recent times must
            // agree as well, unless the test has held for nine decisions in a row. Any decision
            // that fails the outer tests starts that count again.
            if ((c < 0.75f * recent || hopeless_frames_ >= 9) && may_leave_hopeless(now, LeaveTest::MaySwitch, g, c)) {
                if (memory_tight_ && !fits_rule_ && return_mode_ == ReturnMode::Default &&
                    !around_.tight_by_gpu_budget_only) {
                    found_gpu_slower(g, c);
                }
                far_slower_frames_ = 4;
                record_leave_note(g);
                return Decision{Side::Cpu, fmt::format("the GPU took {} ms of a {} ms frame, the CPU would take {} ms",
                                                       g, budget_ms_, c)};
            }
        } else {
            hopeless_frames_ = 0;
        }
    } else {
        hopeless_frames_ = 0;
    }
    // G11: a verified try of the CPU.
    if (hopeless_try_due(now) && gpu_.figure) {
        const float g = *gpu_.figure;
        // Without an estimate for the CPU, its time is taken as equal to the GPU's, so the try
        // doesn't rest on an assumed gain.
        if (may_leave_hopeless(now, LeaveTest::MaySwitch, g, k.value_or(g))) {
            record_leave_note(g);
            cpu_try_pending_ = true;
            const std::uint64_t slow_for = gpu_.slow_since ? whole_seconds(now - *gpu_.slow_since) : 0;
            return Decision{
                Side::Cpu,
                fmt::format("verified try of the CPU (KX-147): the GPU took {} ms of a {} ms frame for {} "
                            "s, the CPU {} for such frames",
                            g, budget_ms_, slow_for,
                            k ? fmt::format("predicted at {} ms, unmeasured", *k) : std::string("unmeasured"))};
        }
    }
    // G12: back to the CPU when it fits.
    float x = 0;
    if (old_.return_) {
        if (fit_streak_ < 2 || !may_switch(now)) return std::nullopt;
        const auto samples = cpu_.sample_list();
        if (estimate) x = predict(samples, *estimate).value_or(0.0f);
    } else {
        const double w = in_seconds(return_wait(now));
        // The fitting streak must reach half the wait's seconds, rounded up: a 10 s wait needs 5,
        // a 7 s wait needs 4.
        if (fit_streak_ < static_cast<std::uint32_t>(std::ceil(0.5 * w)) || !may_switch_keeping(now, 1)) {
            return std::nullopt;
        }
        if (jump) {
            say_once(fmt::format("Frames stay on the GPU: coming back would draw {} M pixels of caches again",
                                 static_cast<double>(back->caches) / 1000000.0));
            return std::nullopt;
        }
        // The log is emptied as it is taken, so the next return reports only newer predictions.
        // From 41 sorted entries this picks index 38. The value goes into the message only; the
        // decision has already been made.
        auto log = std::exchange(predicted_.log, {});
        if (!log.empty()) {
            sort_total(log);
            const auto at = static_cast<std::size_t>(std::lround(0.95 * static_cast<double>(log.size() - 1)));
            x = log[at];
        }
    }
    const float g = gpu_.figure.value_or(0.0f);
    record_leave_note(g);
    return Decision{Side::Cpu,
                    fmt::format("the CPU would take {} ms of a {} ms frame, the GPU {} ms", x, budget_ms_, g)};
}

}  // namespace pennon_render_software::hybrid
