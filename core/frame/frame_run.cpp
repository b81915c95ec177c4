/*
 * Runs the player's frames by calling two service interfaces in a fixed order. run_frame preloads
 * within an ExecutionLimit, runs the main update, then adds the time taken to the GcPacer. It
 * reaches ActionScript 3 only through its services, while run_all_phases_avm2 walks orphans and
 * stage children through the phases. run_inner_goto_frame repeats the later phases and puts back
 * the phase it found, so a phase run around it can carry on.
 */
#include "core/frame/frame_run.hpp"

#include <chrono>
#include <cmath>

#include "core/frame/frame_loop.hpp"
#include "core/frame/gc_pacer.hpp"
#include "memory/cpu_budget.hpp"
#include "memory/memory_return.hpp"

namespace pennon_core {

// The count stops at 0, so a used-up limit stays reached. With 10 left, spending 4 leaves 6 and
// goes on to the time check; spending 10 or more returns true at once.
bool ExecutionLimit::spend(std::uint32_t n) noexcept {
    if (max_operations) {
        operations_left = operations_left > n ? operations_left - n : 0;
        if (operations_left == 0) return true;
    }
    if (time_limit == pennon_platform::Duration::max()) return false;
    return pennon_platform::now() - started >= time_limit;
}

std::int64_t preload_nanos(double frame_rate) noexcept {
    // A result of 0 becomes a zero time limit, so preloading gets no time allowance at such a
    // rate.
    if (!std::isfinite(frame_rate) || frame_rate <= 0) return 0;
    // At 24 frames per second this gives 31,250,000 ns. A tiny rate can overflow to infinity,
    // which the saturation check catches before the cast.
    const double ns = std::trunc(750'000'000.0 / frame_rate);
    // 2^63 is exactly representable; anything at or past it saturates.
    if (ns >= 9223372036854775808.0) return INT64_MAX;
    return static_cast<std::int64_t>(ns);
}

ExecutionLimit preload_limit(double frame_rate, LoadBehavior behavior) noexcept {
    if (behavior == LoadBehavior::Blocking) return ExecutionLimit::none();
    return ExecutionLimit::bounded(10'000, std::chrono::nanoseconds(preload_nanos(frame_rate)));
}

void run_frame(FrameRunState& state, GcPacer& pacer, FrameServices& services) {
    ++state.frames_run;
    pennon_memory::cpu_budget::ScriptsScope scripts;
    const auto t0 = pennon_platform::now();
    // Read before any work, so the comparison at the end also catches a join that began earlier
    // and was still unfinished here. Only such frames can raise the longest-frame figure.
    const std::uint32_t joins_done = pennon_memory::memory_return::joins_done();
    pacer.frame_ran = true;
    ++pacer.report_frames;
    const bool drawn = state.drawn_since_frame;
    // Must be read before the next line overwrites it. For two undrawn frames in a row after a
    // drawn one, the first passes false and the second true.
    const bool no_picture_before = state.no_picture_between;
    state.no_picture_between = !drawn;
    services.release_removed_caches(drawn, no_picture_before);

    services.file_new_timers();
    ExecutionLimit limit = preload_limit(services.frame_rate(), state.load_behavior);
    const bool preloaded = services.preload(limit);
    // Under Blocking the update waits until preload reports everything loaded. Held frames still
    // count in frames_run and the pacer, and leave drawn_since_frame as it was.
    if (state.load_behavior == LoadBehavior::Streaming || preloaded) {
        state.mouse_state_due = true;
        services.stage_frame_start();
        services.game_input();
        if (services.root_is_avm2()) services.run_avm2_phases();
        services.run_avm1_frame();
        services.movie_clip_on_load();
        services.update_sounds();
        services.local_connections();
        services.post_frame_callbacks();
        services.virtual_keyboard();
        services.run_actions();
        services.update_drag();
        // The flag may have been cleared by a call made since it was set; the update is then
        // skipped.
        if (state.mouse_state_due) {
            state.mouse_state_due = false;
            services.update_mouse_state();
        }
        services.collect_garbage();
        services.frame_done();
        state.needs_render = true;
        state.drawn_since_frame = false;
        state.shown_at.reset();
    }

    const auto t1 = pennon_platform::now();
    // A clock reading that doesn't advance counts as zero, so frame_work can't shrink.
    const auto took = t1 > t0 ? t1 - t0 : pennon_platform::Duration{0};
    pacer.frame_work += took;
    ++pacer.second_frames;
    if (pennon_memory::memory_return::joins_started() > joins_done)
        pennon_memory::memory_return::raise_longest_frame(
            static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(took).count()));
    services.release_waiting_input(false);
}

void run_all_phases_avm2(const pennon_gc::Mutation& mc, OrphanManager& orphans, PhaseServices& s) {
    s.set_phase(FramePhase::Enter);
    orphans.for_each_valid(mc, s, [&](pennon_gc::GcErased o, OrphanKind) { s.enter_frame(o); });
    // The list is returned by value, so enter_frame can't disturb this loop. Construct fetches it
    // afresh and sees children added meanwhile.
    for (auto child : s.stage_children()) {
        if (s.take_enter_mark(child)) s.enter_frame(child);
    }
    if (s.avm2_set_up()) s.broadcast("enterFrame");

    s.set_phase(FramePhase::Construct);
    orphans.for_each_valid(mc, s, [&](pennon_gc::GcErased o, OrphanKind) { s.construct_frame(o); });
    for (auto child : s.stage_children()) {
        if (s.has_construct_mark(child)) s.construct_frame(child);
    }
    if (s.avm2_set_up()) s.broadcast("frameConstructed");

    s.set_phase(FramePhase::FrameScripts);
    orphans.for_each_valid(mc, s, [&](pennon_gc::GcErased o, OrphanKind) { s.run_frame_scripts(o); });
    // The loop below asks the queue again after each clip, so clips queued by running scripts also
    // get their turn in this phase.
    s.stage_run_frame_scripts();
    while (auto clip = s.pop_local_script_clip()) s.run_local_frame_scripts(*clip);

    s.set_phase(FramePhase::Exit);
    if (s.avm2_set_up()) s.broadcast("exitFrame");
    s.run_exit_frame_loads();

    s.update_stage3d();
    orphans.cleanup_dead_orphans(mc, s);
    s.set_phase(FramePhase::Idle);
}

void run_inner_goto_frame(const pennon_gc::Mutation& mc, OrphanManager& orphans, PhaseServices& s,
                          std::span<const pennon_gc::GcErased> removed, pennon_gc::GcErased clip) {
    // Version 9 and lower run a goto's new frame in the next regular frame.
    if (s.goto_runs_next_frame(clip)) {
        // Marking the ancestors too lets the next frame's enter pass, which checks only the
        // stage's children, find this clip.
        s.mark_enter_work(clip);
        return;
    }
    // Drops clips queued before the goto. This function never drains the queue, so later entries
    // wait for the loop in run_all_phases_avm2.
    s.clear_local_script_queue();
    const FramePhase old = s.phase();

    s.set_phase(FramePhase::Construct);
    orphans.for_each_valid(mc, s, [&](pennon_gc::GcErased o, OrphanKind) { s.construct_frame(o); });
    for (auto child : s.stage_children()) {
        if (s.has_construct_mark(child)) s.construct_frame(child);
    }
    if (s.avm2_set_up()) s.broadcast("frameConstructed");

    s.set_phase(FramePhase::FrameScripts);
    s.bump_picture_counter();
    // Stage children go before orphans here, the reverse of the construct pass above.
    for (auto child : s.stage_children()) s.run_frame_scripts_if_changed(child);
    orphans.for_each_valid(mc, s, [&](pennon_gc::GcErased o, OrphanKind) { s.run_frame_scripts(o); });
    for (auto o : removed) s.run_frame_scripts(o);

    s.set_phase(FramePhase::Exit);
    if (s.avm2_set_up()) s.broadcast("exitFrame");
    s.run_exit_frame_loads();

    orphans.cleanup_dead_orphans(mc, s);
    s.set_phase(old);
}

}  // namespace pennon_core
