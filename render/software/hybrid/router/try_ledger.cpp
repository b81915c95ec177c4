// The GPU's try weighed on its own cost: the ledger with its unsettled frames,
// rebasing, and what the try's frames and stays tell of the work.
#include <algorithm>
#include <cmath>

#include "base/log.hpp"
#include "render/software/hybrid/router/router.hpp"
#include "render/software/hybrid/router/router_time.hpp"
#include "render/software/hybrid/router/work_figures.hpp"

namespace pennon_render_software::hybrid {

// Works on a copy of the ledger, so asking for the tally leaves the router unchanged. The closed
// frame is settled at its recorded span and the open one at the time since it started, so a frame
// still being drawn already counts.
TryLedger Router::prior_tally(Instant now) const {
    TryLedger t = try_ledger_;
    // The larger of the CPU's figure and the budget, never below 0. With a figure of 20 ms and a
    // budget of 16 it is 20; without a figure it is 16.
    const float w = std::max({cpu_figure_.value_or(0.0f), budget_ms_, 0.0f});
    if (closed_try_frame_) t.settle(*closed_try_frame_, closed_try_frame_->span_ms, w, budget_ms_);
    if (open_try_frame_) t.settle(*open_try_frame_, router_ms(open_try_frame_->started, now), w, budget_ms_);
    return t;
}

// Acts at most once while try_rebased_ stays set, and only on an open try. Clearing both lists
// keeps frames from before this point out of later medians.
void Router::prior_rebase(std::string_view text) {
    if (try_state_ != TryState::Open || try_rebased_) return;
    try_rebased_ = true;
    try_slow_frames_.clear();
    try_heavy_frames_.clear();
    PENNON_INFO(kRouterLogTarget, "Router: the GPU's try is weighed on what it drew from here: {} (KX-199)", text);
}

// Answers true when there is nothing to compare: after a rebase, without the CPU's earlier work,
// or without GPU works. Otherwise it needs nine heavy frames before it trusts their median.
bool Router::prior_like_quicker(float cpu_ms) const {
    if (try_rebased_ || !cpu_work_before_ || gpu_.works.empty()) return true;
    if (try_heavy_frames_.size() < 9) return false;
    return cpu_ms > *median(floats_of(try_heavy_frames_));
}

// In the first case the last prediction stands alone. Otherwise it can only raise the middle mean:
// predictions of 10, 12, 40 and 14 give 13 once 10 and 40 are dropped, and a last one of 14 makes
// the answer 14.
std::optional<float> Router::cpu_for_gpu_frames() const {
    if (old_.prior || fits_rule_) return predicted_.last;
    const auto mm = middle_mean(floats_of(predicted_.cpu));
    if (!mm) return std::nullopt;
    return std::max(*mm, predicted_.last.value_or(0.0f));
}

std::optional<double> Router::stay_work() const {
    const auto& w = gpu_.works.items();
    if (gpu_.works_noted == 0 || w.empty()) return std::nullopt;
    // Only the newest works_noted entries are averaged. The minimum keeps the range inside the
    // list when the counter exceeds its length.
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(gpu_.works_noted, w.size()));
    return mean(std::vector<double>(w.end() - static_cast<std::ptrdiff_t>(take), w.end()));
}

std::optional<float> Router::cpu_left_here() const {
    const auto sw = stay_work();
    if (cpu_figure_ && left_alike(sw.has_value(), sw.value_or(0.0))) return cpu_figure_;
    return std::nullopt;
}

// Scales the last estimate up or down to a full redraw of the viewport. With damage of 500,000, a
// viewport of 2,000,000 pixels and 750,000 in boxes, k is 4 and the boxes become 3,000,000. Caches
// and filters are not scaled; they come from the cache figures in around_.
std::optional<Estimate> Router::coming_back() const {
    if (!predicted_.last_estimate) return std::nullopt;
    const Estimate& e = *predicted_.last_estimate;
    const double k =
        static_cast<double>(around_.viewport_pixels) / static_cast<double>(std::max<std::uint64_t>(e.damage, 1));
    auto count_of = [](double v) -> std::uint64_t {
        // The negated test also sends NaN to 0.
        if (!(v > 0)) return 0;
        // As a double this constant rounds to 2^64, so each value that gets past it fits the cast;
        // casting a larger one would be undefined behaviour.
        if (v >= 18446744073709551615.0) return UINT64_MAX;
        return static_cast<std::uint64_t>(v);
    };
    Estimate back;
    back.damage = around_.viewport_pixels;
    back.boxes = count_of(static_cast<double>(e.boxes) * k);
    back.bitmaps = count_of(static_cast<double>(e.bitmaps) * k);
    back.caches = around_.cache_pixels;
    back.filters = around_.cache_bytes;
    return back;
}

// The stored figure is what gpu_slower answers with while memory is tight.
void Router::found_gpu_slower(float gpu_ms, float cpu_ms) {
    PENNON_DEBUG(kRouterLogTarget, "The GPU found slower: {} ms a frame, the CPU {}", gpu_ms, cpu_ms);
    found_slower_ = gpu_ms;
}

std::string Router::work_note() const {
    const double frames = static_cast<double>(std::max<std::uint64_t>(gpu_.frames_measured, 1));
    // A counter at or below its base gives 0 instead of wrapping around.
    auto since = [](std::uint64_t now_count, std::uint64_t base) {
        return static_cast<double>(now_count > base ? now_count - base : 0);
    };
    return fmt::format("; its frames drew {} passes, {} layers and {} MSAA resolves each, over {} frames",
                       since(around_.render_passes, passes_base_) / frames,
                       since(around_.layers, layers_base_) / frames, since(around_.msaa_resolves, msaa_base_) / frames,
                       gpu_.frames_measured);
}

Decision Router::leave_far_slower(Instant now, const std::string& text, int kind, float gpu_ms, float cpu_ms) {
    far_slower_frames_ = 4;
    bool was = false;
    // From here on `was` tells whether a freeze had already ended a try before this call. Kind 2
    // neither reads nor sets the flag.
    if (kind == 0 || kind == 1) was = std::exchange(freeze_ended_try_, true);
    // Kind 2 needs tight memory alone, kind 0 also an earlier try ended by a freeze, and the rest
    // more than one ready freeze on top.
    const bool tight_here = kind == 2   ? memory_tight_
                            : kind == 0 ? was && memory_tight_
                                        : was && ready_freezes_ > 1 && memory_tight_;
    // This way out records no stay and leaves no_try_wait_ as it was; found_slower_ holds the
    // frames back instead.
    if (tight_here && !fits_rule_ && return_mode_ == ReturnMode::Default && !around_.tight_by_gpu_budget_only) {
        found_gpu_slower(gpu_ms, cpu_ms);
        return {Side::Cpu, fmt::format("{}, memory being tight (KX-130)", text)};
    }
    Duration t = std::chrono::seconds(60);
    // Kind 1 with fewer than two ready freezes costs a flat 60 s. Otherwise the current wait is
    // used and then doubled for the next time, up to 300 s: 60, 120, 240, 300.
    if (!(kind == 1 && ready_freezes_ < 2)) {
        t = no_try_wait_;
        no_try_wait_ = std::min<Duration>(2 * t, std::chrono::seconds(300));
    }
    // gpu_slower reads these three together: it answers with the time until the stay runs out,
    // scaled by the recorded work.
    stay_record_work_ = stay_work();
    stay_record_until_ = now + t;
    stay_record_ms_ = gpu_ms;
    record_leave_note(gpu_ms);
    std::string suffix = " (KX-222)";
    if (kind == 2) suffix = memory_tight_ ? ", memory being tight (KX-130)" : " (any memory, KX-130)";
    return {Side::Cpu, fmt::format("{}{}: no new try for {} s", text, suffix, whole_seconds(t))};
}

}  // namespace pennon_render_software::hybrid
