/*
 * Takes a timed CPU frame through a fixed chain: the governor is told, the estimate feeds the time
 * model, and a frame that counts for the CPU side is then weighed, checked against the GPU's
 * figures and counted in the router's window. The helpers hand results on through the router's
 * records, so their order matters: the warm figure is refreshed before the first frames back are
 * checked, and a check left open there is settled further down, in the same call or a later one.
 */
#include "render/software/hybrid/cpu_timing/cpu_records_filing.hpp"

#include <algorithm>
#include <chrono>
#include <vector>

#include "base/log.hpp"
#include "render/software/hybrid/router/work_figures.hpp"

namespace pennon_render_software::hybrid {

namespace {

using std::chrono::seconds;

// Σ boxes / Σ damage; none without damage.
template <class List, class Get>
std::optional<double> summed_overdraw(const List& list, Get estimate_of) {
    // Sums first and divides once, so a frame weighs by its damage: 100 boxes over 100 and 30 over
    // 10 give 130 / 110, about 1.18, not the 2.0 of averaged ratios.
    double boxes = 0;
    double damage = 0;
    for (const auto& item : list) {
        const Estimate& e = estimate_of(item);
        boxes += static_cast<double>(e.boxes);
        damage += static_cast<double>(e.damage);
    }
    if (damage == 0) return std::nullopt;
    return boxes / damage;
}

bool frame_like_warm(const Estimate& e, const CpuWarm& warm) {
    if (!alike(work(e), warm.work)) return false;
    // Without an overdraw on either side, like work is enough; this also keeps a damage of 0 out
    // of the division below.
    if (e.damage == 0 || !warm.overdraw_known) return true;
    return alike(static_cast<double>(e.boxes) / static_cast<double>(e.damage), warm.overdraw);
}

// The warm figure over the recent frames, into the history when their work is steady.
void refresh_warm(CpuRecords& cpu, Instant now) {
    if (cpu.lately.size() < 3) return;
    std::vector<float> times;
    std::vector<double> works;
    for (const auto& [ms, e] : cpu.lately) {
        times.push_back(ms);
        works.push_back(work(e));
    }
    const auto m = median(times);
    if (!m) {
        cpu.warm.reset();
        return;
    }
    const auto od = summed_overdraw(cpu.lately, [](const auto& p) -> const Estimate& { return p.second; });
    CpuWarm warm{od.has_value(), od.value_or(0.0), now, *mean(works), *m};
    cpu.warm = warm;
    const auto [lo, hi] = std::minmax_element(works.begin(), works.end());
    // Steady means the heaviest work is at most twice the lightest: 10, 15 and 20 go into the
    // history, 10, 15 and 21 don't. The current warm figure is set either way.
    if (*hi > 2.0 * std::max(*lo, 1.0)) return;
    const auto newest = cpu.warm_history.newest();
    const bool replace = newest && alike(newest->work, warm.work) &&
                         (!newest->overdraw_known || !warm.overdraw_known || alike(newest->overdraw, warm.overdraw));
    if (replace) {
        // Like frames replace the newest entry, so a run of the same work takes one place. The
        // others are copied out before the clear and pushed back in order.
        std::vector<CpuWarm> kept(cpu.warm_history.begin(), cpu.warm_history.end() - 1);
        cpu.warm_history.clear();
        for (const auto& w : kept) cpu.warm_history.push(w);
    }
    cpu.warm_history.push(warm);
}

// The middle of the last 3 entries, and the mean of the last 3 works.
float last_three_middle(const Bounded<float>& times) {
    // Needs at least 3 entries, which the caller checks. One stray frame doesn't decide: 12, 60
    // and 14 give 14.
    std::vector<float> last(times.end() - 3, times.end());
    std::sort(last.begin(), last.end());
    return last[1];
}
double last_three_mean(const Bounded<double>& works) {
    const std::size_t n = std::min<std::size_t>(works.size(), 3);
    double sum = 0;
    for (auto it = works.end() - static_cast<std::ptrdiff_t>(n); it != works.end(); ++it) sum += *it;
    return n == 0 ? 0.0 : sum / static_cast<double>(n);
}

// KX-198: the CPU's first frames back against the GPU's figure they came back from.
void check_first_back(Router& router, Instant now) {
    CpuRecords& cpu = router.cpu();
    if (cpu.times.size() < 3 || !cpu.back_figure) return;
    // Taken out as it is read, so each figure the CPU came back from is judged once.
    const float g = *std::exchange(cpu.back_figure, std::nullopt);
    const float u = last_three_middle(cpu.times);
    const double w3 = last_three_mean(cpu.works);
    const auto o = summed_overdraw(cpu.back_frames, [](const Estimate& e) -> const Estimate& { return e; });
    // Slower than the GPU isn't enough, the budget must be missed too: with 16 ms allowed, 14
    // against the GPU's 10 still gives false.
    if (u <= g || u <= router.budget_ms()) {
        router.probe_verdict(false, u, g, w3);
        return;
    }
    const bool counts =
        cpu.warm && alike(w3, cpu.warm->work) && (!o || !cpu.warm->overdraw_known || alike(*o, cpu.warm->overdraw));
    if (router.memory_tight()) {
        router.probe_verdict(false, u, g, w3);
    } else if (!counts) {
        PENNON_INFO(kRouterLogTarget,
                    "The CPU's first frames back took {} ms, more than the GPU's {}, with no figure of its own for "
                    "such frames: its next {} are weighed instead (KX-198)",
                    u, g, 3);
        // No verdict yet: the GPU's figure is set aside until `file_cpu_frame` has a warm figure
        // to weigh against it.
        cpu.back_check = g;
    } else if (cpu.warm->ms >= g) {
        // For like work the CPU was no quicker before the try either, so the slow frames can't be
        // put down to just being back. In the branch below they can: 30 ms now, 12 before and the
        // GPU's 20 give false.
        router.probe_verdict(true, u, g, w3);
    } else {
        const auto ago = now >= cpu.warm->at ? std::chrono::duration_cast<seconds>(now - cpu.warm->at).count() : 0;
        PENNON_INFO(kRouterLogTarget,
                    "The CPU's first frames back took {} ms, its own frames before the try {} ms {} s ago for like "
                    "work, the GPU {}: not undone (KX-198)",
                    u, cpu.warm->ms, ago, g);
        router.probe_verdict(false, u, g, w3);
    }
}

// With memory tight: the GPU's median, modelled at the CPU's work, well under the CPU's.
void mark_gpu_quicker(Router& router, Instant now) {
    CpuRecords& cpu = router.cpu();
    const GpuRecords& gpu = router.gpu_records();
    const auto cpu_median = median(floats_of(cpu.times));
    const auto gpu_median = median(floats_of(gpu.times));
    if (!router.memory_tight() || cpu.times.size() < 4 || !cpu_median || !gpu_median) {
        cpu.gpu_quicker_since.reset();
        return;
    }
    const float big_g = *gpu_median;
    const float f = std::clamp(router.gpu_fixed_ms().value_or(0.0f), 0.0f, std::max(big_g, 0.0f));
    float ratio = 1.0f;
    const auto gpu_mean = mean(doubles_of(gpu.works));
    const auto cpu_mean = mean(doubles_of(cpu.works));
    if (gpu_mean && *gpu_mean > 0 && cpu_mean) ratio = std::max(static_cast<float>(*cpu_mean / *gpu_mean), 1.0f);
    // With a GPU median of 10 ms, 4 of them fixed, and twice the work on the CPU, the model gives
    // 4 + 2 * 6 = 16; times 1.5 that is 24, so a CPU median of 25 sets the mark and 24 clears it.
    if ((f + ratio * (big_g - f)) * 1.5f < *cpu_median) {
        if (!cpu.gpu_quicker_since) cpu.gpu_quicker_since = now;
    } else {
        cpu.gpu_quicker_since.reset();
    }
}

// After frames left a far slower GPU, with memory tight: the GPU taken as slower.
void found_slower_while_tight(Router& router, float t) {
    std::uint32_t& far = router.far_slower_frames();
    // Read before the countdown, so the last counted frame, going from 1 to 0, can still bring the
    // verdict. The count runs down whether or not the other conditions hold.
    const bool was = far > 0;
    if (was) --far;
    if (!was || !router.memory_tight() || router.has_fits_rule() || router.return_mode() != ReturnMode::Default ||
        router.around().tight_by_gpu_budget_only || router.found_slower() || !(t > router.budget_ms())) {
        return;
    }
    const auto cpu_mean = mean(doubles_of(router.cpu().works));
    const auto gpu_mean = mean(doubles_of(router.gpu_records().works));
    if (cpu_mean && gpu_mean && !alike(*cpu_mean, *gpu_mean)) return;
    const auto [ever, figure] = router.gpu_slower_ever();
    if (!ever) return;
    const float g = figure.value_or(0.0f);
    PENNON_INFO(kRouterLogTarget,
                "The GPU was found slower ({} ms a frame, the CPU {}): frames stay on the CPU, memory being tight, "
                "unless its frames get far heavier",
                g, t);
    router.found_gpu_slower(g, t);
}

}  // namespace

// The caller must have set `frame.estimate`.
void file_cpu_frame(Router& router, const CpuFrameNote& frame, float t, float raster_ms, float main_ms,
                    const CpuTimingCalls& calls) {
    const Estimate& est = *frame.estimate;
    const float budget = router.budget_ms();
    if (t > budget) {
        PENNON_DEBUG(kRouterLogTarget,
                     "Slow frame on the CPU: {} ms (rasterizing {}, main thread {}; budget {} ms); Estimate {{ damage: "
                     "{}, boxes: {}, bitmaps: {}, caches: {}, filters: {} }}",
                     t, raster_ms, main_ms, budget, est.damage, est.boxes, est.bitmaps, est.caches, est.filters);
    }
    const Instant now = pennon_platform::now();
    if (!frame.in_between) {
        const auto seen = router.gpu_only_seen();
        const bool gpu_only_recent = seen && now >= *seen && now - *seen < seconds(30);
        const bool ok = calls.gpu_ok ? calls.gpu_ok(gpu_only_recent) : false;
        if (calls.govern) calls.govern(now, !ok, t);
    }

    CpuRecords& cpu = router.cpu();
    ShedWindow& shed = router.shed_window();
    const double w = work(est);
    bool sample = true;
    // The window takes at least 3 shed frames, then closes once the caches are down to the peak or
    // its time is up. Frames inside it keep their caches out of `cpu.caches`.
    if (frame.shed && shed.end) {
        ++shed.frames;
        if (shed.frames >= 3 && (est.caches <= shed.peak || now >= *shed.end)) shed.end.reset();
    } else if (frame.left_out) {
        cpu.jump_work.reset();
    } else {
        cpu.caches.push(est.caches);
    }
    if (!frame.left_out || frame.shed) {
        if (frame.jump && !frame.left_out && t > 2.0f * budget) {
            cpu.jump_work = w;
        } else {
            cpu.jump_work.reset();
        }
    }
    // Left out or first back: a frame like the warm figure teaches the model nothing new.
    if ((frame.left_out || frame.first_back) && cpu.warm && frame_like_warm(est, *cpu.warm)) sample = false;
    if (sample && !(frame.in_load && cpu.samples.size() >= 5)) cpu.samples.push(CpuSample::of(est, t));
    // A left-out frame, or one finished while the router is on the GPU side, may teach the model
    // but doesn't touch the CPU's weighed times or the counting window.
    if (frame.left_out || router.side() == Side::Gpu) return;

    cpu.weigh(t, w);
    if (frame.first_back) {
        // Kept out of `lately`, so the warm figure these frames are compared with isn't made from
        // them.
        cpu.back_frames.push_back(est);
    } else {
        cpu.lately.push({t, est});
        refresh_warm(cpu, now);
    }
    check_first_back(router, now);
    if (!frame.first_back && cpu.lately.size() >= 3 && cpu.back_check && cpu.warm) {
        // Settles the open check once: with a budget of 16 ms and the GPU's 10, a warm figure of
        // 20 gives true, and 14 gives false.
        const float check = *std::exchange(cpu.back_check, std::nullopt);
        const CpuWarm warm = *cpu.warm;
        router.probe_verdict(warm.ms > budget && check < warm.ms, warm.ms, check, warm.work);
    }
    mark_gpu_quicker(router, now);
    found_slower_while_tight(router, t);

    const ReturnMode mode = router.return_mode();
    bool quicker = false;
    if (mode == ReturnMode::Faster ||
        (mode == ReturnMode::Default && !router.has_fits_rule() && !router.memory_tight())) {
        const auto known = router.gpu_known(now);
        // At most half this frame's time counts as quicker: a known 8 ms against 16 does, 9
        // doesn't.
        quicker = known && *known <= 0.5f * t;
    }
    if (router.made_with_rule() && !router.memory_tight() && mode != ReturnMode::Faster &&
        (mode != ReturnMode::Default || router.has_fits_rule()) && t > 0.8f * budget) {
        ++router.window_near();
    }
    router.count(t > budget, false, quicker, now);
}

}  // namespace pennon_render_software::hybrid
