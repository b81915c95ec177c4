// The decision itself, and its rules while frames are on the CPU: a return
// asked for, escapes from a slow CPU, a GPU clearly quicker or due a verified
// try, and the stays when the GPU can't draw or is taken as slower.
#include <algorithm>
#include <cmath>

#include "base/log.hpp"
#include "render/software/hybrid/router/router.hpp"
#include "render/software/hybrid/router/router_time.hpp"
#include "render/software/hybrid/router/work_figures.hpp"

namespace pennon_render_software::hybrid {

// Takes the prior freeze out before any return, so it reaches at most the one decision that
// follows, even when a pin or a stretch leaves that undecided. A stretch holds frames on the GPU
// only as long as it can draw.
std::optional<Decision> Router::decide(const std::optional<Estimate>& estimate,
                                       const std::optional<std::string>& gpu_cannot_draw, Instant now) {
    auto freeze = std::exchange(prior_freeze_, std::nullopt);
    if (pin_ != Route::Auto) return std::nullopt;
    if (stretch_.since && side_ == Side::Gpu && !gpu_cannot_draw) return std::nullopt;
    if (side_ == Side::Gpu) return decide_gpu(estimate, gpu_cannot_draw, now, freeze);
    return decide_cpu(estimate, gpu_cannot_draw, now);
}

std::optional<Decision> Router::decide_cpu(const std::optional<Estimate>& estimate,
                                           const std::optional<std::string>& gpu_cannot_draw, Instant now) {
    // C1: the CPU proved slower than the GPU that sent frames to it.
    if (return_request_) {
        if (!gpu_cannot_draw) {
            return Decision{Side::Gpu, fmt::format("the CPU took {} ms of a {} ms frame, more than the GPU's {} that "
                                                   "sent frames to it (KX-129)",
                                                   return_request_->cpu_ms, budget_ms_, return_request_->gpu_ms)};
        }
        // Dropped, so that escaping() below judges the frame on its own times rather than on this
        // request.
        return_request_.reset();
    }
    // C2, C3: frames that are not slow move only to a GPU clearly quicker or due a measure.
    const bool esc = escaping(estimate, now);
    if (!esc) {
        const auto& t = cpu_.times.items();
        bool heavy = false;
        if (t.size() >= 4) {
            const auto [lo, hi] = std::minmax_element(t.end() - 4, t.end());
            // The same test as before_drawing_heavy: four frames over twice the budget, within a
            // factor 2 of each other. Such frames go on to the slow rules although escaping() said
            // no.
            heavy = *lo > 2.0f * budget_ms_ && *hi <= 2.0f * *lo;
        }
        if (!heavy && slow_streak_ < (memory_tight_ ? 2u : 1u)) {
            if (gpu_cannot_draw) return std::nullopt;
            // The damping is asked only once there is a reason to move, as a refusal can log that
            // frames stay. Keeping one credit means these optional moves need two, which leaves
            // one for an escape.
            if (auto text = gpu_clearly_quicker(now); text && may_switch_keeping(now, 1)) {
                return Decision{Side::Gpu, *text};
            }
            if (auto c = measure_due(now); c && may_switch_keeping(now, 1)) {
                verified_start_asked_ = now;
                return Decision{Side::Gpu, fmt::format("verified try of the GPU (KX-147): not measured on these frames "
                                                       "lately, the CPU takes {} ms of a {} ms frame",
                                                       *c, budget_ms_)};
            }
            return std::nullopt;
        }
    }
    // C4, C5: slow, but the GPU can't draw or is taken as slower.
    if (gpu_cannot_draw) {
        say_once(fmt::format("Frames stay on the CPU, though it's slow: {}", *gpu_cannot_draw));
        return std::nullopt;
    }
    if (const auto [slower, g] = gpu_slower(now); slower) {
        // An infinite figure together with a rule means the GPU is taken as slower by that rule,
        // not by a measured time, so there are no ms to report.
        if (slower_rule_ && std::isinf(g)) {
            if (try_state_ == TryState::Pending) {
                say_once(
                    fmt::format("Frames stay on the CPU, though it's slow: the GPU's one try waits for {} s into "
                                "the session and no loads ({})",
                                20, *slower_rule_));
            } else {
                say_once(
                    fmt::format("Frames stay on the CPU, though it's slow: the GPU is taken as slower here, "
                                "memory being tight ({})",
                                *slower_rule_));
            }
        } else {
            say_once(fmt::format("Frames stay on the CPU, though it's slow: the GPU took {} ms a frame", g));
        }
        return std::nullopt;
    }
    // C6: the damping.
    const bool about = gpu_about_as_slow().first;
    // Three cases of damping follow. Two steady slow frames with both sides' figures known may
    // leave even without credits if the GPU is far quicker. Another escape needs credits but not
    // the 10 s, and a move that is merely slow needs both. A GPU about as slow as the CPU must
    // leave one credit over.
    const auto& t = cpu_.times.items();
    const auto m = median(floats_of(cpu_.times));
    const auto known = gpu_known(now);
    bool last_two_slow = false;
    if (t.size() >= 2) {
        const float a = t[t.size() - 2];
        const float b = t.back();
        last_two_slow = a > 2.0f * budget_ms_ && b > 2.0f * budget_ms_ && std::max(a, b) <= 2.0f * std::min(a, b);
    }
    bool allowed = false;
    if (esc && m && known && last_two_slow) {
        allowed = may_leave_hopeless(now, about ? LeaveTest::MayEscapeKeepingOne : LeaveTest::MayEscape, *m, *known);
    } else if (esc) {
        allowed = may_escape_keeping(now, about ? 1 : 0);
    } else {
        allowed = may_switch_keeping(now, about ? 1 : 0);
    }
    if (!allowed) return std::nullopt;
    // C7: to the GPU.
    if (about) {
        const std::uint64_t ago = gpu_.measured_at ? whole_seconds(now - *gpu_.measured_at) : 0;
        say_once(
            fmt::format("Frames go to the GPU again: it took {} ms a frame {} s ago, on other work or too long "
                        "ago to count{}",
                        gpu_.figure.value_or(0.0f), ago,
                        fits_policy() ? " (KX-126: where frames come back whenever the CPU fits, a GPU found "
                                        "slower no longer holds them for good)"
                                      : ""));
    }
    const double last_ms = cpu_.samples.empty() ? 0.0 : cpu_.samples.back().ms;
    const Estimate e = estimate.value_or(Estimate{});
    // Overdraw is boxes over damage: 3 M against 1 M gives 3x. The floor of 1 avoids dividing by
    // zero when there is no damage or no estimate.
    return Decision{Side::Gpu, fmt::format("the CPU took {} ms of a {} ms frame ({} M pixels changed, {}x overdraw)",
                                           last_ms, budget_ms_, static_cast<double>(e.damage) / 1000000.0,
                                           static_cast<double>(e.boxes) /
                                               static_cast<double>(std::max<std::uint64_t>(e.damage, 1)))};
}

// Tells whether the CPU is slow enough to leave at once, trying the strongest evidence first: two
// measured frames, then work like that of an earlier jump, then a new jump predicted from the
// estimate. Whichever applies still goes through escape_allowed, which can refuse soon after a
// switch.
bool Router::escaping(const std::optional<Estimate>& estimate, Instant now) {
    // decide_cpu has settled the request before it asks, but route_before_drawing asks earlier,
    // while one may still be pending.
    if (return_request_) return true;
    if (old_.escape) return false;
    if (gpu_slower(now).first) return false;
    if (!cpu_.back_frames.empty() && cpu_.lately.empty()) return false;
    const auto& t = cpu_.times.items();
    if (t.size() >= 2) {
        const float a = t[t.size() - 2];
        const float b = t.back();
        const float m = std::min(a, b);
        // The lesser of the two frames has to be over twice the budget and at least half the
        // other: at 16 ms, 35 and 60 pass, while 35 and 80 don't. The lesser is also what is
        // weighed against the GPU.
        if (m > 2.0f * budget_ms_ && 2.0f * m >= std::max(a, b)) return escape_allowed(now, m);
    }
    if (estimate) {
        const auto samples = cpu_.sample_list();
        const auto p = predict(samples, *estimate);
        // Work of at least half the remembered jump is enough; below that, the prediction must
        // exceed twice the budget.
        if (cpu_.jump_work && (2.0 * work(*estimate) >= *cpu_.jump_work || (p && *p > 2.0f * budget_ms_))) {
            return escape_allowed(now, std::max(t.empty() ? 0.0f : t.back(), p.value_or(0.0f)));
        }
        if (const auto [jump, h] = heavy_jump_ms(*estimate); jump) return escape_allowed(now, h);
    }
    return false;
}

// Returns whether the estimate is a jump too heavy for the CPU, with the ms expected. It declines
// while figures are unsettled: just after frames came back, in a shed window, with fewer than 5
// samples or with memory tight. The ms can be non-zero with a false answer, when the jump is real
// but stays within twice the budget.
std::pair<bool, float> Router::heavy_jump_ms(const Estimate& estimate) const {
    if (memory_tight_ || cpu_.skip_back != 0 || cpu_.aside_back != 0 || shed_.end || cpu_.samples.size() < 5 ||
        old_.escape) {
        return {false, 0.0f};
    }
    const double w = work(estimate);
    if (w < 4.0 * largest_sample_work() || w < 4.0 * static_cast<double>(around_.viewport_pixels)) return {false, 0.0f};
    const auto samples = cpu_.sample_list();
    // The samples are all much lighter than this frame, so the prediction has a floor of 300000
    // units of work per ms and thread: 12 M on 4 threads gives at least 10 ms.
    const float h = std::max(
        predict(samples, estimate).value_or(0.0f),
        static_cast<float>(w / (300000.0 * static_cast<double>(std::max<std::uint64_t>(around_.raster_threads, 1)))));
    PENNON_DEBUG(kRouterLogTarget, "A jump in work: {}, at least {} ms on the CPU",
                 fmt::format("Estimate {{ damage: {}, boxes: {}, bitmaps: {}, caches: {}, filters: {} }}",
                             estimate.damage, estimate.boxes, estimate.bitmaps, estimate.caches, estimate.filters),
                 h);
    return {h > 2.0f * budget_ms_, h};
}

std::pair<bool, float> Router::gpu_about_as_slow() const {
    const auto m = median(floats_of(cpu_.times));
    if (!m || !gpu_.figure) return {false, gpu_.figure.value_or(0.0f)};
    // A GPU at three quarters of the CPU's median already counts as about as slow: 30 ms against
    // 40. After an old escape it must reach the full median.
    return {*gpu_.figure >= *m * (old_.escape ? 1.0f : 0.75f), *gpu_.figure};
}

std::optional<std::string> Router::gpu_clearly_quicker(Instant now) const {
    if (!faster_policy() || old_.return_) return std::nullopt;
    unsigned h = 0;
    if (switched_at_) h = static_cast<unsigned>(std::min(std::floor(router_seconds(*switched_at_, now) / 600.0), 8.0));
    const Duration w = halved(return_wait_, h);
    // The streak needed grows with the decayed wait: 5 frames for up to 10 s, then half a frame
    // per second, so 60 s ask for 30. Recent flapping thus calls for longer proof.
    const std::uint32_t need =
        w <= std::chrono::seconds(10) ? 5u : static_cast<std::uint32_t>(std::ceil(0.5 * in_seconds(w)));
    if (quicker_streak_ < need) return std::nullopt;
    const auto g = gpu_known(now);
    if (!g) return std::nullopt;
    // The streak alone isn't enough: without a GPU figure that still counts, no move is proposed.
    return fmt::format("the GPU took {} ms a frame lately, the CPU {} ms of a {} ms frame", *g,
                       median(floats_of(cpu_.times)).value_or(0.0f), budget_ms_);
}

bool Router::hopeless_try_due(Instant now) const {
    // Checking that `now` isn't before slow_since comes first, so whole_seconds never gets a
    // negative span. Three measured frames and a full second of slowness keep a brief stall from
    // making the try due.
    return hopeless_try_open(now) && gpu_.frames_measured >= 3 && gpu_.slow_since && now >= *gpu_.slow_since &&
           whole_seconds(now - *gpu_.slow_since) >= 1;
}

}  // namespace pennon_render_software::hybrid
