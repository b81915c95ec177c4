#pragma once
// One SWF frame of the whole player (Player::run_frame), its ActionScript 3
// phases, and the inner phases of a goto inside frame scripts. The frame run
// fixes the order; the display list, the script machines, loading and sound do
// the work through FrameServices and PhaseServices.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/frame/frame_phase.hpp"
#include "core/frame/orphans.hpp"
#include "core/player/player_settings.hpp"  // LoadBehavior
#include "platform/clock.hpp"

namespace pennon_core {

class GcPacer;

// How much preloading may do in one go: operations and time.
struct ExecutionLimit {
    std::optional<std::uint32_t> max_operations;
    std::uint32_t operations_left = 0;
    pennon_platform::Duration time_limit = pennon_platform::Duration::max();
    pennon_platform::Instant started = pennon_platform::now();

    static ExecutionLimit none() noexcept { return {}; }
    static ExecutionLimit bounded(std::uint32_t operations, pennon_platform::Duration time) noexcept {
        return {operations, operations, time, pennon_platform::now()};
    }
    // Spends `n` operations; true when the limit is now reached (operations
    // used up, or the time has run out).
    bool spend(std::uint32_t n) noexcept;
};

// 0.75 of a frame interval in nanoseconds, truncated: 750,000,000 / rate, 0
// for a rate of 0 or one that is negative or not finite, and saturating.
std::int64_t preload_nanos(double frame_rate) noexcept;
// The preload's limit for one frame: 10,000 operations and preload_nanos,
// none under Blocking.
ExecutionLimit preload_limit(double frame_rate, LoadBehavior behavior) noexcept;

// What the frame run asks of the player, in order. Defaults do nothing.
class FrameServices {
public:
    virtual ~FrameServices() = default;
    virtual double frame_rate() const = 0;
    virtual void release_removed_caches(bool drawn_since_frame, bool no_picture_before) {}
    virtual void file_new_timers() {}
    // Preloading within the limit; true when everything is preloaded.
    virtual bool preload(ExecutionLimit& limit) { return true; }
    // The main update: stage start of frame, game input.
    virtual void stage_frame_start() {}
    virtual void game_input() {}
    virtual bool root_is_avm2() { return false; }
    virtual void run_avm2_phases() {}
    virtual void run_avm1_frame() {}
    virtual void movie_clip_on_load() {}
    virtual void update_sounds() {}
    virtual void local_connections() {}
    virtual void post_frame_callbacks() {}
    virtual void virtual_keyboard() {}
    virtual void run_actions() {}
    // After the main update.
    virtual void update_drag() {}
    virtual void update_mouse_state() {}
    virtual void collect_garbage() {}
    virtual void frame_done() {}  // the stage's in-frame mark is cleared
    virtual void release_waiting_input(bool force) {}
};

// The player's fields the frame run writes.
struct FrameRunState {
    std::uint64_t frames_run = 0;
    bool mouse_state_due = false;
    bool needs_render = false;
    bool drawn_since_frame = false;
    bool no_picture_between = false;
    std::optional<pennon_platform::Instant> shown_at;
    LoadBehavior load_behavior = LoadBehavior::Streaming;
};

void run_frame(FrameRunState& state, GcPacer& pacer, FrameServices& services);

// What the ActionScript 3 phases ask of the stage, the display objects and the machine.
class PhaseServices : public OrphanHooks {
public:
    virtual FramePhase phase() const = 0;
    virtual void set_phase(FramePhase phase) = 0;
    // The stage's render list, in order.
    virtual std::vector<pennon_gc::GcErased> stage_children() = 0;
    // Clears the child's enter-frame mark; true when it was set.
    virtual bool take_enter_mark(pennon_gc::GcErased child) = 0;
    virtual bool has_construct_mark(pennon_gc::GcErased child) = 0;
    virtual void enter_frame(pennon_gc::GcErased object) = 0;
    virtual void construct_frame(pennon_gc::GcErased object) = 0;
    virtual void run_frame_scripts(pennon_gc::GcErased object) = 0;
    virtual void run_frame_scripts_if_changed(pennon_gc::GcErased object) = 0;
    virtual void stage_run_frame_scripts() = 0;
    // Broadcasts reach scripts only once the machine is set up.
    virtual bool avm2_set_up() = 0;
    virtual void broadcast(std::string_view event) = 0;
    // The queue of clips waiting for their local frame scripts.
    virtual std::optional<pennon_gc::GcErased> pop_local_script_clip() = 0;
    virtual void run_local_frame_scripts(pennon_gc::GcErased clip) = 0;
    virtual void clear_local_script_queue() = 0;
    virtual void run_exit_frame_loads() = 0;
    virtual void update_stage3d() = 0;
    virtual void bump_picture_counter() = 0;
    // For a goto: the clip's movie is ActionScript 3 of SWF version 9 or lower.
    virtual bool goto_runs_next_frame(pennon_gc::GcErased clip) = 0;
    // Sets the clip's own-enter-work and enter-frame marks and the enter-frame
    // mark of every ancestor.
    virtual void mark_enter_work(pennon_gc::GcErased clip) = 0;
};

// The ActionScript 3 frame: enter, construct, frame scripts, exit, Stage3D,
// orphan clean-up, then Idle.
void run_all_phases_avm2(const pennon_gc::Mutation& mc, OrphanManager& orphans, PhaseServices& services);

// A goto inside frame scripts: the new frame's construct, frame-script and exit
// phases now, then the phase it found.
void run_inner_goto_frame(const pennon_gc::Mutation& mc, OrphanManager& orphans, PhaseServices& services,
                          std::span<const pennon_gc::GcErased> removed, pennon_gc::GcErased clip);

}  // namespace pennon_core
