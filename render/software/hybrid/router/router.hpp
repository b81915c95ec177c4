#pragma once
// The router: decides frame by frame whether the CPU renderer or the GPU side
// draws, from measured frame times, a model of each frame's work and damped
// moves (10 s between moves, switch credits, waits that double on flapping and
// decay with quiet time). It owns no GPU: it is fed figures (frame times, GPU
// completion times, estimates, loads, sheds) and asked for decisions, each
// with its reason text. Every instant is given by the caller.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.hpp"
#include "render/software/backend/software_backend.hpp"
#include "render/software/hybrid/hybrid_switches.hpp"
#include "render/software/hybrid/router/memory_wait.hpp"
#include "render/software/hybrid/router/records.hpp"
#include "render/software/hybrid/router/surroundings.hpp"

namespace pennon_render_software::hybrid {

// Where frames should go, and why.
struct Decision {
    Side side;
    std::string reason;
};

enum class TryState : std::uint8_t { Idle, Pending, Open, Judged, Ended };

struct RouterSettings {
    Route pin = Route::Auto;
    Old old;
    ReturnMode return_mode = ReturnMode::Default;
    // The device rule under which frames come back when the CPU fits.
    std::optional<std::string> fits_rule;
};

class Router {
public:
    Router() = default;
    Router(Instant made, RouterSettings settings);

    // --- state for frame submission and the other parts ---
    Side side() const { return side_; }
    // Moves between sides so far.
    std::uint32_t moves() const { return moves_; }
    Route pin() const { return pin_; }
    void set_pin(Route pin) { pin_ = pin; }
    const Old& old() const { return old_; }
    ReturnMode return_mode() const { return return_mode_; }
    float budget_ms() const { return budget_ms_; }
    float credits() const { return credits_; }
    Duration return_wait_base() const { return return_wait_; }
    Duration no_try_wait() const { return no_try_wait_; }
    Duration verified_wait() const { return verified_wait_; }
    TryState try_state() const { return try_state_; }
    std::optional<float> gpu_figure() const { return gpu_.figure; }
    std::optional<float> cpu_figure() const { return cpu_figure_; }
    std::uint64_t gpu_frames_measured() const { return gpu_.frames_measured; }
    std::uint32_t slow_streak() const { return slow_streak_; }
    std::uint32_t fit_streak() const { return fit_streak_; }
    std::uint32_t quicker_streak() const { return quicker_streak_; }
    std::optional<Instant> switched_at() const { return switched_at_; }
    std::optional<Instant> side_since() const { return side_since_; }
    bool memory_tight() const { return memory_tight_; }
    void set_memory_tight(bool tight) { memory_tight_ = tight; }
    void set_slower_rule(std::optional<std::string> rule) { slower_rule_ = std::move(rule); }
    void set_fits_rule(std::optional<std::string> rule) { fits_rule_ = std::move(rule); }
    // The one try of the GPU waits (the start rules).
    void set_try_pending() { try_state_ = TryState::Pending; }
    // The GPU's figures are forgotten at the next move to the GPU.
    void forget_gpu_figures_at_next_move() { forget_gpu_figures_ = true; }
    // The GPU's figures are forgotten now (they were measured at another drawn size).
    void forget_gpu_figures_now() { forget_gpu(); }
    // The GPU side stopped making frames (since then).
    void mark_unmade(Instant now) {
        unmade_ = true;
        unmade_at_ = now;
    }
    void note_gpu_only(Instant now) { gpu_only_seen_ = now; }
    std::optional<Instant> gpu_only_seen() const { return gpu_only_seen_; }
    void clear_tried_again() { tried_again_ = false; }
    // The credits before a move, to give back when it was not the router's own.
    std::pair<float, Instant> credit_state() const { return {credits_, credits_at_}; }
    void restore_credits(std::pair<float, Instant> state) { std::tie(credits_, credits_at_) = state; }
    // The main thread's wait before the next GPU frame of the try.
    void set_pending_wait(float ms, bool getting_ready) {
        if (try_state_ == TryState::Open) pending_wait_ = std::pair{ms, getting_ready};
    }
    Surroundings& around() { return around_; }
    const Surroundings& around() const { return around_; }
    CpuRecords& cpu() { return cpu_; }
    const CpuRecords& cpu() const { return cpu_; }
    ShedWindow& shed_window() { return shed_; }
    // The wait after frames moved to the CPU for want of GPU memory.
    MemoryWait& memory_wait() { return memory_wait_; }
    const MemoryWait& memory_wait() const { return memory_wait_; }
    std::uint32_t& far_slower_frames() { return far_slower_frames_; }
    std::uint32_t& window_near() { return window_near_; }
    std::optional<float> found_slower() const { return found_slower_; }
    // For the CPU frame timing and the draw-scale governor.
    bool has_fits_rule() const { return fits_rule_.has_value(); }
    bool made_with_rule() const { return made_with_rule_; }
    const GpuRecords& gpu_records() const { return gpu_; }
    std::uint32_t window_frames() const { return window_frames_; }
    std::uint32_t window_fit() const { return window_fit_; }
    bool return_requested() const { return return_request_.has_value(); }
    // Undoes a start rule of the device before: its reason, its pending try
    // and the GPU taken as slower.
    void clear_start_rule() {
        slower_rule_.reset();
        found_slower_.reset();
        if (try_state_ == TryState::Pending) try_state_ = TryState::Idle;
    }
    bool fits_policy() const;
    bool faster_policy() const { return !fits_policy(); }

    // --- records (frame-time windows, the try, load stretches, budget) ---
    void note_gpu_took(bool getting_ready, bool loading, bool no_freeze, Instant now, float ms, Instant started);
    void note_gpu_frame(const std::optional<Estimate>& estimate, Instant now);
    void close_try_frame(Instant now);
    void open_load_stretch(Instant now, std::size_t loads);
    void count_stretch_frame(std::size_t loads);
    bool load_stretch_open() const { return stretch_.since.has_value(); }
    void end_load_stretch(Instant now, std::string_view why, bool loud);
    void set_budget(float ms);
    // A CPU frame drawn: kept, with its place among the first frames back
    // (counting those down), for the CPU frame timing to take.
    void note_cpu_frame(CpuFrameNote note, Instant now);
    std::optional<CpuFrameNote> take_cpu_frame() { return std::exchange(cpu_frame_, std::nullopt); }
    // The return rule in force, and its reason; logged when it changes.
    std::pair<ReturnMode, std::string> tell_return();
    static bool shed_lately(std::optional<Instant> at, Instant now);
    std::optional<Instant> last_shed() const { return last_shed_; }

    // --- damping ---
    bool may_escape_keeping(Instant now, std::uint32_t keep);
    bool may_escape(Instant now) { return may_escape_keeping(now, 0); }
    bool may_escape_keeping_one(Instant now) { return may_escape_keeping(now, 1); }
    bool may_switch(Instant now) { return may_switch_keeping(now, 0); }
    bool may_switch_keeping(Instant now, std::uint32_t keep);
    enum class LeaveTest : std::uint8_t { MaySwitch, MayEscape, MayEscapeKeepingOne };
    bool may_leave_hopeless(Instant now, LeaveTest test, float here_ms, float there_ms);
    bool escape_allowed(Instant now, float cpu_ms) const;
    Duration return_wait(Instant now) const;

    // --- models and verdicts ---
    std::optional<float> gpu_fixed_ms() const;
    std::optional<float> gpu_ms_at(double work) const;
    std::optional<float> gpu_known(Instant now) const;
    std::pair<bool, std::optional<float>> gpu_slower_ever() const;
    std::pair<bool, float> gpu_slower(Instant now) const;
    struct MeasuredSlower {
        float gpu_ms;
        float cpu_ms;
        std::uint64_t seconds_ago;
    };
    std::optional<MeasuredSlower> gpu_measured_slower(std::size_t n, Instant now) const;
    bool getting_slow(Instant now) const;
    std::optional<float> measure_due(Instant now) const;
    bool hopeless_try_open(Instant now) const;
    bool cpu_figures_hold(Instant now) const;
    bool left_alike(bool have, double work) const;
    bool cpu_left_alike() const;
    std::optional<bool> prior_frame_like(bool largest) const;

    // --- the decision ---
    std::optional<Decision> decide(const std::optional<Estimate>& estimate,
                                   const std::optional<std::string>& gpu_cannot_draw, Instant now);
    bool escaping(const std::optional<Estimate>& estimate, Instant now);
    std::pair<bool, float> heavy_jump_ms(const Estimate& estimate) const;
    std::pair<bool, float> gpu_about_as_slow() const;
    std::optional<std::string> gpu_clearly_quicker(Instant now) const;
    bool hopeless_try_due(Instant now) const;
    std::optional<float> cpu_for_gpu_frames() const;
    std::optional<float> cpu_left_here() const;
    std::optional<double> stay_work() const;
    std::optional<Estimate> coming_back() const;
    TryLedger prior_tally(Instant now) const;
    void found_gpu_slower(float gpu_ms, float cpu_ms);

    // --- moves, windows and notes ---
    void switch_to(Side side, Instant now, std::string_view reason);
    void switch_uncounted(Instant now);
    // After frames left the GPU: with memory tight and the GPU's figure over
    // twice the budget on 5 or more frames, it is marked hopeless for them.
    bool mark_hopeless_after_leave();
    void count(bool missed, bool fit, bool quicker, Instant now);
    void note_prior_freeze(bool getting_ready, float ms);
    void note_gpu(Instant now, float ms);
    void note_shed(Instant now, bool fresh);
    void probe_verdict(bool undo, float cpu_ms, float gpu_ms, double work);

private:
    struct ReturnRequest {
        float cpu_ms;
        float gpu_ms;
        double work;
    };
    struct LeaveNote {
        bool watch = false;
        float gpu_ms = 0;
    };
    // Each stay message once per stay.
    void say_once(const std::string& text);
    void record_leave_note(float gpu_ms);
    void prior_rebase(std::string_view text);
    bool prior_like_quicker(float cpu_ms) const;
    Decision leave_far_slower(Instant now, const std::string& text, int kind, float gpu_ms, float cpu_ms);
    std::string work_note() const;
    void attribute_to_try(Instant started, float ms);
    void note_gpu_ordinary(bool getting_ready, bool no_freeze, Instant now, float ms);
    std::optional<Decision> decide_gpu(const std::optional<Estimate>& estimate,
                                       const std::optional<std::string>& gpu_cannot_draw, Instant now,
                                       std::optional<std::pair<float, bool>> freeze);
    std::optional<Decision> decide_try(Instant now);
    std::optional<Decision> decide_verdict(Instant now);
    std::optional<Decision> decide_cpu(const std::optional<Estimate>& estimate,
                                       const std::optional<std::string>& gpu_cannot_draw, Instant now);
    void end_try_on_move(Instant now);
    void forget_gpu();
    Duration decayed_wait(Instant now) const;
    bool cpu_fit_closure() const;
    double largest_sample_work() const;

    // Where frames are and what pins them.
    Side side_ = Side::Cpu;
    Route pin_ = Route::Auto;
    Old old_;
    ReturnMode return_mode_ = ReturnMode::Default;
    std::optional<std::string> fits_rule_;
    std::optional<std::string> slower_rule_;
    bool made_with_rule_ = false;
    bool memory_tight_ = false;
    std::optional<ReturnMode> told_return_;

    // Time figures.
    float budget_ms_ = 41.666668f;
    float left_budget_ms_ = 41.666668f;
    std::optional<float> cpu_figure_;
    std::optional<double> cpu_work_before_;
    std::optional<double> cpu_overdraw_before_;
    std::optional<double> work_sent_;
    std::optional<double> verified_work_;
    GpuRecords gpu_;
    PredictedRecords predicted_;
    CpuRecords cpu_;
    Surroundings around_;

    // Flapping control.
    float credits_ = 6.0f;
    Instant credits_at_{};
    std::optional<Instant> switched_at_;
    std::optional<Instant> side_since_;
    Duration return_wait_ = std::chrono::seconds(10);
    Duration no_try_wait_ = std::chrono::seconds(60);
    std::optional<Instant> no_try_until_;
    float no_try_ms_ = 0;
    Duration verified_wait_ = std::chrono::seconds(60);
    std::optional<Instant> verified_next_;
    std::optional<Instant> verified_started_;
    std::optional<Instant> verified_start_asked_;  // kept by the decision for the move that follows
    bool said_ = false;

    // The GPU's try.
    TryState try_state_ = TryState::Idle;
    float ended_ms_ = 0;
    Instant ended_until_{};
    std::optional<float> try_freeze_;
    std::vector<float> try_slow_frames_;
    bool try_slow_like_ = false;
    std::uint64_t last_slow_timed_ = 0;
    Bounded<float> try_heavy_frames_{9};
    bool try_rebased_ = false;
    Instant try_started_{};
    Duration try_excluded_{0};
    std::optional<bool> try_end_ready_;
    TryLedger try_ledger_;
    std::optional<TryFrame> closed_try_frame_;
    std::optional<TryFrame> open_try_frame_;
    std::uint32_t try_frames_ = 0;
    std::optional<std::pair<float, bool>> pending_wait_;
    std::optional<std::pair<float, bool>> prior_freeze_;
    std::uint32_t ready_freezes_ = 0;
    bool freeze_ended_try_ = false;

    // Requests and flags between frames.
    std::optional<ReturnRequest> return_request_;
    bool gpu_couldnt_draw_ = false;
    LoadStretch stretch_;
    bool stretch_told_ = false;
    std::optional<Instant> gpu_only_seen_;
    bool verdict_due_ = false;
    bool rate_changed_ = false;
    std::optional<Instant> settle_start_;
    bool tried_again_ = false;
    bool came_back_lately_ = false;
    bool verified_gpu_try_ = false;
    bool verified_kept_ = false;
    bool cpu_try_pending_ = false;
    LeaveNote leave_note_;
    LeaveNote previous_leave_;
    std::uint32_t far_slower_frames_ = 0;
    std::uint32_t hopeless_frames_ = 0;
    std::optional<float> found_slower_;
    std::optional<double> stay_record_work_;
    std::optional<Instant> stay_record_until_;
    float stay_record_ms_ = 0;
    bool forget_gpu_figures_ = false;
    bool unmade_ = false;
    std::optional<Instant> unmade_at_;
    std::uint64_t passes_base_ = 0;
    std::uint64_t layers_base_ = 0;
    std::uint64_t msaa_base_ = 0;
    bool said_caches_stay_ = false;
    // The CPU sample count the "too few to learn its costs" line was said for.
    std::optional<std::size_t> said_too_few_for_;

    // The counting window and streaks.
    std::optional<Instant> window_start_;
    std::optional<Instant> window_paused_;
    std::uint32_t window_frames_ = 0;
    std::uint32_t window_missed_ = 0;
    std::uint32_t window_fit_ = 0;
    std::uint32_t window_quicker_ = 0;
    std::uint32_t window_near_ = 0;
    std::uint32_t slow_streak_ = 0;
    std::uint32_t fit_streak_ = 0;
    std::uint32_t quicker_streak_ = 0;
    bool near_budget_ = false;

    // Moves of the run.
    std::uint32_t tries_again_ = 0;
    std::uint32_t tried_again_back_ = 0;
    std::uint32_t verified_back_ = 0;
    std::uint32_t ended_tries_ = 0;
    std::uint32_t moves_ = 0;
    std::optional<Instant> last_shed_;
    ShedWindow shed_;
    MemoryWait memory_wait_;
    std::optional<CpuFrameNote> cpu_frame_;
};

// How the hybrid's log lines name their target.
inline constexpr std::string_view kRouterLogTarget = "pennon_render_software::hybrid";

}  // namespace pennon_render_software::hybrid
