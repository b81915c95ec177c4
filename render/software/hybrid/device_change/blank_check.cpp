/*
 * Watches the GPU's frames for blank pictures by way of a probe that answers some frames later.
 * `after_frame` drives it: a move between sides starts over, then a finished probe is read, and
 * only then may a new one start, so one is pending at a time. A blank picture sets `ask` to 1,
 * which `take_cpu_frame` turns into 2 when a frame goes to the CPU for comparison. A step asked
 * for in `next_caution_step` is carried out by `step_self_check_down`.
 */
#include "render/software/hybrid/device_change/blank_check.hpp"

#include <cstdlib>

#include "base/log.hpp"
#include "base/text.hpp"

namespace pennon_render_software::self_check {

namespace {

constexpr std::string_view kCheckTarget = "pennon_render_software::hybrid";

// Indexed by step less 1. The missing flags at step 3 are what sends `step_self_check_down` to the
// CPU branch.
const Caution kCautions[3] = {
    {"1 of 3: 4x, fetch with no discard, masks writing color", std::array<bool, 3>{true, true, false}},
    {"2 of 3: 4x, fetch off, masks writing color", std::array<bool, 3>{true, true, true}},
    {"3 of 3: frames on the CPU", std::nullopt},
};

bool within_two(Rgb a, Rgb b) {
    for (int i = 0; i < 3; ++i) {
        if (std::abs(int{a[i]} - int{b[i]}) > 2) return false;
    }
    return true;
}

}  // namespace

const Caution& caution(std::uint8_t step) { return kCautions[step >= 1 && step <= 3 ? step - 1 : 0]; }

bool blank(const std::vector<Rgb>& cells, Rgb clear) {
    if (cells.empty()) return false;
    const Rgb first = cells.front();
    const bool dark = first[0] <= 2 && first[1] <= 2 && first[2] <= 2;
    if (!within_two(first, clear) && !dark) return false;
    for (const Rgb& c : cells) {
        // Measured from the first cell, not the clear colour: with a clear of 255, a first cell of
        // 253 and another of 251 still count as blank.
        if (!within_two(c, first)) return false;
    }
    return true;
}

std::uint8_t start_step(std::optional<std::string_view> note_key, std::optional<std::uint8_t> note_step,
                        std::string_view step_key) {
    if (note_key && *note_key == step_key && note_step && (*note_step == 2 || *note_step == 3)) return *note_step;
    return 1;
}

std::optional<std::uint8_t> start_self_check(const StartFacts& f) {
    const std::string lower = pennon::ascii_lowercase(f.adapter_name);
    if (!f.machine_memory_known || !f.gl || lower.find("powervr") == std::string::npos ||
        lower.find("bxm") == std::string::npos || f.trial_keeps_cpu || f.route_cpu) {
        return std::nullopt;
    }
    const std::uint8_t step = start_step(f.note_key, f.note_step, f.step_key);
    PENNON_INFO(kCheckTarget, "Self-check (KX-84) on {}, {}: step {}", f.adapter_name, f.driver_info,
                caution(step).text);
    return step;
}

// Leaves the probe itself alone, so callers also give it up or drop it, or its late work would go
// on. The caution step and `picture_said` stay too.
void Check::restart() {
    probe_pending = false;
    probe_wait = 0;
    frames_seen = 0;
    mismatches = 0;
    next_check.reset();
    ask = 0;
    next_caution_step = 0;
}

bool Check::take_cpu_frame() {
    if (ask != 1) return false;
    ask = 2;
    ask_frames = 0;
    return true;
}

AfterFrame Check::read_done(Rgb clear) {
    AfterFrame out;
    if (!probe_pending || !probe) return out;
    auto taken = probe->take();
    if (std::holds_alternative<Probe::NotReady>(taken)) return out;
    probe_pending = false;
    // A failed read gives no verdict; the schedule simply tries again.
    if (std::holds_alternative<Probe::Failed>(taken)) return out;
    const auto& cells = std::get<std::vector<Rgb>>(taken);
    if (blank(cells, clear)) {
        const Rgb c = cells.front();
        PENNON_INFO(kCheckTarget,
                    "Self-check: a frame on the GPU is all [{}, {}, {}]: the CPU draws the next to compare", c[0], c[1],
                    c[2]);
        // Holds back new probes until the comparison is over. The caches are lost so that the CPU
        // draws its frame whole.
        ask = 1;
        gpu_colour = c;
        out.lose_caches = true;
    } else {
        mismatches = 0;
        if (!picture_said) {
            picture_said = true;
            PENNON_INFO(kCheckTarget, "Self-check: frames on the GPU show a picture at step {}",
                        caution(caution_step).text);
        }
    }
    return out;
}

void Check::wait_probe() {
    // Lets 30 GPU frames pass without an answer and gives up on the 31st.
    if (probe_wait++ < 30) return;
    probe_pending = false;
    PENNON_INFO(kCheckTarget, "Self-check: no result from the GPU's picture in time, no verdict");
    if (probe) probe->give_up();
}

void Check::schedule(const FrameFacts& f, const ProbeMaker& make_probe) {
    if (!next_check) {
        // The first GPU frame is skipped, the 2nd to 5th may each be probed, and the 6th only
        // starts the clock for one try a second.
        if (frames_seen < 2) return;
        if (frames_seen >= 6) {
            next_check = f.now + std::chrono::seconds(1);
            return;
        }
    } else {
        if (f.now < *next_check) return;
        // Moved on before the texture is looked at, so a frame with no fitting picture uses up its
        // turn.
        next_check = f.now + std::chrono::seconds(1);
    }
    if (!kept_texture || kept_texture->width != f.drawn_width || kept_texture->height != f.drawn_height ||
        !kept_texture->bindable) {
        return;
    }
    if (!probe && make_probe) probe = make_probe();
    if (!probe) return;
    probe->start(*kept_texture);
    probe_pending = true;
    probe_wait = 0;
}

void Check::gpu_frame(const FrameFacts& f, const ProbeMaker& make_probe) {
    if (frames_seen != UINT32_MAX) ++frames_seen;
    if (ask == 2) {
        // A comparison with no outcome after 30 GPU frames is dropped on the 31st, and probing can
        // resume.
        const bool overdue = ask_frames++ >= 30;
        if (!overdue) {
            if (probe_pending) wait_probe();
            return;
        }
        ask = 0;
    }
    if (ask == 0 && !probe_pending) {
        schedule(f, make_probe);
    } else if (probe_pending) {
        wait_probe();
    }
}

AfterFrame Check::after_frame(const FrameFacts& f, const ProbeMaker& make_probe) {
    // 1. A move between sides starts the check over.
    if (f.moves != moves_seen) {
        moves_seen = f.moves;
        restart();
        if (probe) probe->give_up();
    }
    // 2. The probe's answer.
    const AfterFrame out = read_done(f.clear);
    // 3.-5. The frame's picture: probed or let go.
    if (f.drew_on_gpu) gpu_frame(f, make_probe);
    // Let go after each frame, probed or not, so a later probe can't start on an old picture.
    kept_texture.reset();
    return out;
}

bool step_self_check_down(std::optional<Check>& check, std::optional<std::string>& raster_off,
                          const StepDownReach& reach) {
    if (!check || check->next_caution_step == 0) return false;
    // Taken out so that one request moves the check once. A note that can't be written only warns;
    // the step still counts for this run.
    const std::uint8_t n = std::exchange(check->next_caution_step, 0);
    if (reach.write_note) {
        if (auto wrote = reach.write_note(n); !wrote) {
            PENNON_WARN(kCheckTarget, "Self-check: couldn't keep the step: {}", wrote.error());
        }
    }
    check->restart();
    check->picture_said = false;
    check->caution_step = n;
    check->probe.reset();
    check->kept_texture.reset();
    PENNON_WARN(kCheckTarget, "Self-check (KX-84): frames on the GPU came out blank where the CPU's don't: step {}",
                caution(n).text);
    if (reach.publish_change) reach.publish_change(n);
    if (reach.release_gpu_now) reach.release_gpu_now("the self-check found its frames blank");
    if (reach.forget_gpu_figures) reach.forget_gpu_figures();
    // Going to step 2 sets its flags and keeps checking. Step 3 has none, so drawing on the GPU is
    // turned off with a reason and the check is destroyed, which makes later calls answer false.
    if (const auto& flags = caution(n).flags; n < 3 && flags) {
        if (reach.set_draw_caution) reach.set_draw_caution(*flags);
    } else {
        raster_off = std::string(kBlankReason);
        check.reset();
        if (reach.stop_warm_up) reach.stop_warm_up();
    }
    return true;
}

}  // namespace pennon_render_software::self_check
