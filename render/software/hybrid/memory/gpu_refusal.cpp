/*
 * Decides whether the GPU may draw, by running checks in a fixed order and returning the first
 * reason against it. Some checks apply while frames are on the CPU, others also to frames already
 * on the GPU. The ceiling test comes last and is the one that updates the policy's remembered
 * answer, so an earlier reason leaves that answer as it was. gpu_ok_for wraps the checks and sets
 * memory reasons aside for content that only the GPU can draw.
 */
#include "render/software/hybrid/memory/gpu_refusal.hpp"

#include <algorithm>

#include "base/log.hpp"

namespace pennon_render_software::hybrid {

namespace {
constexpr std::string_view kRefusalTarget = "pennon_render_software::hybrid";
}

std::chrono::seconds refusal_wait(std::uint32_t refusals) {
    // Counts 0 and 1 both give 1 s and 4 gives 8 s. Capping the power at 5 keeps the shift in
    // range for any count; its 32 is then cut to 30.
    const std::uint32_t power = std::min<std::uint32_t>(std::max<std::uint32_t>(refusals, 1) - 1, 5);
    return std::chrono::seconds(std::min<std::uint32_t>(1u << power, 30));
}

std::optional<std::string> MemoryPolicy::refusal_inner(const MemoryFigures& f, const RefusalFacts& x) {
    // 1.-2.
    if (x.raster_off) return x.raster_off;
    if (x.device_lost) return std::string("the device was lost");
    // 3. The picture under the GPU admission.
    if (x.frames_on_cpu && x.refused_lately && x.picture_fits && !x.picture_fits()) {
        return std::string("memory: the GPU side's picture wouldn't fit under the ceiling (A3)");
    }
    // 4. The device ran out lately.
    if (x.frames_on_cpu && x.ran_out_at) {
        // An ask timed before the failure counts as still within the wait. After 3 refusals in a
        // row the wait is 4 s.
        const bool backwards = x.now < *x.ran_out_at;
        if (backwards ||
            std::chrono::duration_cast<std::chrono::seconds>(x.now - *x.ran_out_at) < refusal_wait(x.memory_refusals)) {
            return std::string("memory: the GPU ran out of memory lately");
        }
    }
    // 5.-7.
    if (x.frames_on_cpu && x.moved_for_memory_lately) {
        return std::string("memory: frames moved to the CPU for memory lately (the router's wait)");
    }
    // This check and the next don't ask where frames are drawn, so they can also refuse a GPU side
    // that is in use.
    if (first_try.state == FirstTry::TooLittle && x.ceiling.side_exists) {
        return std::string("memory: the GPU side's first try left the next room join too little memory (KX-183)");
    }
    if (x.os_memory == OsMemory::Full) {
        return std::string(x.full_from_ceiling ? "memory: the app's memory is past its ceiling (KX-152)"
                                               : "GPU memory is at the system's budget");
    }
    // 8. Frames already on the GPU stay.
    if (!x.frames_on_cpu) return std::nullopt;
    // 9. Memory that is RAM.
    if (memory_is_ram) {
        // These three hold back a move to the GPU, as frames already there have returned above.
        if (x.shed_lately) return std::string("memory: memory was shed lately, the GPU's memory being RAM (KX-200)");
        if (f.refusing()) {
            return std::string(
                "memory: caches are refused for memory (the refusal window), the GPU's memory being RAM");
        }
        if (f.physically_short) {
            return std::string("memory: the system's physical memory is short, the GPU's memory being RAM (KX-201)");
        }
    }
    // 10. A room join while memory is tight.
    if (x.join_holds && (memory_class_tight || (memory_is_ram && f.level > 0))) {
        return std::string("memory: content loads (a room join is open) and memory is tight (KX-152)");
    }
    // 11. The ceiling test.
    CeilingAsk ask = x.ceiling;
    // The policy's own state overwrites these fields of the caller's ask; the viewport, device
    // report, side_exists and cache_bytes stay the caller's. gpu_refused still holds the previous
    // answer here, which the test needs for its extra margin.
    ask.memory_is_ram = memory_is_ram;
    ask.gpu_refused = gpu_refused;
    ask.price_join_reserve = price_join_reserve;
    ask.memory_class_tight = memory_class_tight;
    ask.driver_learned = driver.recent_measured();
    ask.driver_assumed = driver.assumed();
    const CeilingAnswer answer = ceiling_refuses(f, family, gpu, ask, x.now, measure_said_at);
    // An answer that ended before the driver rule was reached leaves the last note standing.
    if (answer.driver_rule) driver_refusal_note = answer.driver_note;
    const bool refused = answer.refusal.has_value();
    // Logged on a change of answer, so a run of refusals gives one line.
    if (refused != gpu_refused) {
        gpu_refused = refused;
        if (refused) {
            const auto& r = *answer.refusal;
            PENNON_INFO(
                kRefusalTarget,
                "Memory ceiling: the GPU side isn't made: {} MB in use and up to {} MB for it pass the {} MB "
                "ceiling, or leave less than the next join's {} MB once the CPU side's {} MB go; frames stay on "
                "the CPU (KX-152)",
                r.in_use >> 20, r.price >> 20, r.ceiling >> 20, 256, r.released >> 20);
            if (answer.driver_note) {
                PENNON_INFO(kRefusalTarget,
                            "Memory ceiling: the GPU side's start is refused for the GPU driver's own memory ({} MB, "
                            "{}) {}: the {}% price alone would admit it; weighed again at each ask (KX-183)",
                            driver.assumed() >> 20,
                            driver.assumed_is_learned()
                                ? "learned"
                                : "the most measured, or more: not learned on a settled baseline yet",
                            *answer.driver_note, family.said_percent());
            }
        } else {
            PENNON_INFO(kRefusalTarget, "Memory ceiling: the GPU side fits again (KX-152)");
        }
    }
    if (refused) return std::string("memory: the GPU side wouldn't fit under the memory ceiling (KX-152)");
    return std::nullopt;
}

std::optional<std::string> MemoryPolicy::gpu_ok_for(const MemoryFigures& f, const RefusalFacts& facts,
                                                    bool gpu_only_lately) {
    auto reason = refusal_inner(f, facts);
    if (!reason) {
        // Clearing this lets the next override log and ask for a shed again.
        gpu_only_said = false;
        return std::nullopt;
    }
    // 12. What only the GPU draws is drawn there past the memory rules.
    if (gpu_only_lately && reason->starts_with("memory:")) {
        // The prefix decides: a reason without "memory:", such as a lost device or the system's
        // GPU budget, stands even for such content. Rewording a reason's start would change what
        // can be overridden.
        if (!gpu_only_said) {
            gpu_only_said = true;
            // Set once per run of overrides, together with the log line, and not at each frame.
            shed_due = true;
            PENNON_INFO(kRefusalTarget,
                        "Memory ceiling: only the GPU draws what these frames show: drawn there past the ceiling ({}), "
                        "as the CPU would draw it as nothing; what frames don't draw is let go of (KX-152)",
                        *reason);
        }
        return std::nullopt;
    }
    return reason;
}

}  // namespace pennon_render_software::hybrid
