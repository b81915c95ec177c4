/*
 * Runs before a frame while the router's side is the CPU; on the GPU side it returns a blank
 * outcome at once. It looks for triggers first, prepares the GPU side next and decides last, since
 * both switches to the GPU need the readiness that preparing reports. A pinned route or an old
 * escape stops after the preparing, with no decision made. The preparing callback runs at most
 * once a frame, and its time goes either into the CPU's own time or apart from it.
 */
#include "render/software/hybrid/router/before_drawing.hpp"

#include <algorithm>

#include "render/software/hybrid/router/work_figures.hpp"

namespace pennon_render_software::hybrid {

namespace {

// The last four CPU frames all over twice the budget, within a factor 2.
bool before_drawing_heavy(const Router& router) {
    // With a 16 ms budget, 33, 40, 50 and 66 ms pass: the least is over 32 and the largest within
    // 66. A 70 ms frame among them fails, so a lone spike doesn't count as a steady slowness.
    const auto& t = router.cpu().times.items();
    if (t.size() < 4) return false;
    const auto [lo, hi] = std::minmax_element(t.end() - 4, t.end());
    return *lo > 2.0f * router.budget_ms() && *hi <= 2.0f * *lo;
}

}  // namespace

BeforeDrawingOutcome route_before_drawing(Router& router, const BeforeDrawing& in, Instant now) {
    BeforeDrawingOutcome out;
    const bool pinned = router.pin() != Route::Auto;
    if (router.side() != Side::Cpu) return out;
    const bool usable = !in.gpu_reason;
    bool prepared = false;
    bool prepared_now = false;
    auto prepare = [&](bool jump, bool escape) {
        const auto [ready, ms] = in.prepare(jump, escape);
        prepared = ready;
        prepared_now = true;
        return ms;
    };

    // Triggers: a jump in work, a GPU clearly quicker, a measure due.
    float jump_ms = 0;
    if (in.estimate && router.cpu().samples.size() >= 5 && !router.old().escape) {
        double largest = 0;
        for (const auto& s : router.cpu().samples) largest = std::max(largest, work(s.estimate()));
        const double w = work(*in.estimate);
        // The viewport's floor keeps a small frame after nearly idle ones from counting as a jump.
        // With samples of up to 2 M and a 1 M pixel viewport, the work must reach 8 M.
        if (w >= 4.0 * largest && w >= 4.0 * static_cast<double>(router.around().viewport_pixels)) {
            const auto [jump, h] = router.heavy_jump_ms(*in.estimate);
            if (jump && !router.gpu_slower(now).first) {
                out.jump = true;
                jump_ms = h;
            }
        }
    }
    const bool quicker = router.gpu_clearly_quicker(now).has_value();
    const bool measure = !pinned && router.measure_due(now).has_value();

    // Preparing ahead.
    if (in.may_prepare && router.getting_slow(now)) {
        // A CPU getting slow prepares even when held_back is set; the triggers in the other branch
        // respect it.
        if (usable) out.cpu_prepare_ms += prepare(out.jump, out.jump || quicker);
    } else if (!in.held_back && (out.jump || quicker || measure)) {
        if (usable) out.cpu_prepare_ms += prepare(out.jump, out.jump || quicker);
    }

    if (pinned || router.old().escape) return out;

    // The decision before drawing.
    out.decided = true;
    const bool escape = usable && router.escaping(in.estimate, now);
    bool slowness = false;
    bool wants = false;
    if (in.may_prepare) {
        wants = escape || router.getting_slow(now);
    } else {
        // With memory tight it takes a streak of two slow frames instead of one.
        slowness = before_drawing_heavy(router) || router.slow_streak() >= (router.memory_tight() ? 2u : 1u);
        wants = slowness && !router.gpu_slower(now).first;
    }
    // Skipped if preparing already ran above, even if it ended not ready, so that one frame never
    // pays for it twice.
    if (wants && !prepared_now && usable) out.apart_prepare_ms += prepare(escape, escape || slowness);

    // A jump moves frames at once to a ready side that isn't slower for it.
    if (out.jump && usable && prepared) {
        const auto g = router.gpu_figure();
        // An unmeasured GPU passes: only a known figure over twice the budget rules it out.
        bool ok = (!g || *g <= 2.0f * router.budget_ms()) && !router.gpu_slower(now).first;
        if (ok && g && router.switched_at()) {
            const Duration wait = std::min<Duration>(router.return_wait(now), std::chrono::seconds(60));
            // Soon after a switch the jump must cost more than twice the GPU's figure: at 10 ms a
            // frame on the GPU, only a jump predicted over 20 ms moves.
            if (now - *router.switched_at() < wait) ok = 2.0f * *g < jump_ms;
        }
        if (ok && router.may_escape_keeping(now, 0)) {
            router.switch_to(Side::Gpu, now, "a jump in work, with the GPU side ready");
            out.to_gpu = true;
            return out;
        }
    }
    // Asked even when the GPU side isn't ready; a decision for the GPU is then not acted on, and
    // this frame stays on the CPU.
    const auto decision = router.decide(in.estimate, in.gpu_reason, now);
    if (decision && decision->side == Side::Gpu && prepared) {
        router.switch_to(Side::Gpu, now, decision->reason);
        out.to_gpu = true;
    }
    return out;
}

}  // namespace pennon_render_software::hybrid
