#pragma once
// A router on a fake clock, fed scripted frames: CPU frames weighed as the CPU
// frame timing weighs them, GPU frames noted when drawn and timed when their
// completion arrives, and the decision asked after each.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "render/software/hybrid/router/router.hpp"
#include "render/software/hybrid/router/work_figures.hpp"

namespace pennon_router_testing {

namespace hy = pennon_render_software::hybrid;
using pennon_platform::Instant;
using pennon_render_software::Estimate;

// 0.1 M pixels changed at 1.5x overdraw: work 250000.
inline constexpr Estimate kFrame{100000, 150000, 0, 0, 0};

inline pennon_platform::Duration ms_span(double ms) {
    return std::chrono::duration_cast<pennon_platform::Duration>(std::chrono::duration<double, std::milli>(ms));
}

struct Script {
    pennon_platform::ManualClock clock;
    hy::Router router;

    explicit Script(hy::RouterSettings settings = {}) : router(clock.now(), std::move(settings)) {
        router.set_budget(40.0f);  // within 5% of the start: only the budget changes
        router.around().viewport_pixels = 200000;
    }

    Instant now() const { return clock.now(); }
    void wait(double ms) { clock.advance(ms_span(ms)); }

    // A CPU frame of that time, `gap` ms after the last. The first frames back
    // from the GPU are left out, as the CPU frame timing leaves them.
    void cpu(float ms, Estimate e = kFrame, double gap = -1, bool quicker = false) {
        wait(gap < 0 ? ms : gap);
        hy::CpuFrameNote note;
        note.ms = ms;
        note.estimate = e;
        router.note_cpu_frame(note, now());
        if (router.take_cpu_frame()->left_out) return;
        auto& records = router.cpu();
        records.weigh(ms, hy::work(e));
        records.samples.push(hy::CpuSample::of(e, ms));
        records.lately.push({ms, e});
        // The warm figure of the last (up to) 4 frames, once there are 3.
        if (records.lately.size() >= 3) {
            std::vector<float> times;
            double work_sum = 0, boxes = 0, damage = 0;
            for (const auto& [t, est] : records.lately) {
                times.push_back(t);
                work_sum += hy::work(est);
                boxes += static_cast<double>(est.boxes);
                damage += static_cast<double>(est.damage);
            }
            records.warm = hy::CpuWarm{damage != 0, damage != 0 ? boxes / damage : 0.0, now(),
                                       work_sum / static_cast<double>(times.size()), *hy::median(times)};
        }
        router.count(ms > router.budget_ms(), false, quicker, now());
    }
    void cpu_frames(int n, float ms, Estimate e = kFrame, double gap = -1, bool quicker = false) {
        for (int i = 0; i < n; ++i) cpu(ms, e, gap, quicker);
    }

    std::optional<hy::Decision> decide(const std::optional<Estimate>& e = kFrame,
                                       const std::optional<std::string>& cannot = std::nullopt) {
        return router.decide(e, cannot, now());
    }

    // Frames weighed on the CPU at `cpu_ms`, then a move to the GPU.
    void to_gpu(float cpu_ms = 30.0f, int frames = 4) {
        cpu_frames(frames, cpu_ms);
        router.switch_to(hy::Side::Gpu, now(), "a test");
    }

    // A GPU frame drawn now whose time arrives `gap` ms later, then the decision.
    std::optional<hy::Decision> gpu(float ms, Estimate e = kFrame, double gap = -1,
                                    const std::optional<std::string>& cannot = std::nullopt) {
        const Instant drawn = now();
        router.note_gpu_frame(e, drawn);
        wait(gap < 0 ? ms : gap);
        router.note_gpu_took(false, false, false, now(), ms, drawn);
        return decide(e, cannot);
    }
    // GPU frames until one gives a decision, at most n; `frames` counts them.
    std::optional<hy::Decision> gpu_until(int n, float ms, Estimate e = kFrame, double gap = -1) {
        for (frames = 1; frames <= n; ++frames) {
            if (auto d = gpu(ms, e, gap)) return d;
        }
        return std::nullopt;
    }
    int frames = 0;
};

}  // namespace pennon_router_testing
