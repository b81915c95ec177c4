// The player's side of the frame loop: the services the tick, the frame run
// and the collection pacer call, over what the player has so far. Steps of
// parts the player does not have yet (display list, sound, sockets, input
// state) are the services' defaults, which do nothing.
#include "core/player/player_frame.hpp"
#include "core/seams/stage_renderer.hpp"

#include <cmath>

#include "core/audio/backend.hpp"
#include "core/frame/action_queue.hpp"
#include "core/frame/gc_paced_arena.hpp"
#include "core/input/game_input.hpp"
#include "core/input/input_intake.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/player_arena.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stub.hpp"
#include "core/seams/display_list_service.hpp"
#include "core/seams/player_seams.hpp"
#include "core/seams/script_seams.hpp"
#include "memory/memory_owners.hpp"
#include "render/backend.hpp"

namespace pennon_core {
namespace {

// Connects one FrameLoop tick to the player. It is made on the stack in Player::tick, and each
// step that needs the collected heap opens an update of its own, closed before the next step
// starts.
class PlayerTick final : public TickServices {
public:
    // Both references point into the player's PlayerFrame, so the timer wait and the stick's
    // records written here outlast this object.
    PlayerTick(Player& p, std::optional<double>& next_timer, QeStick& qe) : p_(p), next_timer_(next_timer), qe_(qe) {}
    double frame_rate() const override { return p_.frame_rate(); }
    void release_unused() override { p_.renderer().release_unused(false); }
    bool has_waiting_input() const override { return !p_.input_intake().wait.waiting_input.empty(); }
    void release_overdue_input(bool frame_due, double work_ms) override {
        p_.release_overdue_input(frame_due, work_ms);
    }
    void release_waiting_input(bool force) override { p_.release_waiting_input(force); }
    // The sign becomes the number of lines scrolled: -1 is sent as a delta of -1.0 lines, through
    // the same entry as any other input event.
    void wheel_line(int sign) override {
        p_.handle_input_event(player_event::MouseWheel{MouseWheelDelta{MouseWheelDelta::Unit::Lines, double(sign)}});
    }
    void run_frame() override { p_.run_frame(); }
    void tick_records(double dt, double longest, std::uint32_t frames) override { qe_.note_tick(dt, longest, frames); }
    // The stick is told the current root movie, by address and URL, before armed() is asked, so
    // the answer belongs to this movie. The clip is looked up only when a game is installed and
    // the stick is armed.
    void follow_movie() override {
        p_.mutate_with_update_context([&](UpdateContext& ctx) {
            qe_.follow_movie(&*ctx.root.root_movie, ctx.root.root_movie->url);
            if (auto* game = ctx.seams->sticky_panel.get(); game && qe_.armed()) game->resolve_active_clip(ctx);
        });
    }
    void update_sockets() override {
        p_.mutate_with_update_context([](UpdateContext& ctx) { Sockets::deliver_actions(ctx); });
    }
    void update_connections() override {
        p_.mutate_with_update_context([](UpdateContext& ctx) { NetConnections::flush_all(ctx); });
    }
    void advance_timers(double dt) override {
        p_.mutate_with_update_context([&](UpdateContext& ctx) { ctx.root.timers.advance(dt); });
    }
    // Passes 0 as the elapsed time because advance_timers is the step that adds dt; passing dt
    // here too would count it twice. The result is also stored through next_timer_, which is the
    // loop's own time_til_next_timer.
    std::optional<double> run_timers() override {
        p_.mutate_with_update_context([&](UpdateContext& ctx) { next_timer_ = run_due_timers(ctx, 0); });
        return next_timer_;
    }
    // The streams are ticked in one update, which ends before run_actions opens its own. Without
    // an installed NetStreamTicks no stream is ticked, but the queued actions still run.
    void tick_streams_and_run_actions(double dt) override {
        p_.mutate_with_update_context([&](UpdateContext& ctx) {
            if (auto* ticks = ctx.seams->net_stream_ticks.get()) ticks->tick_playing(ctx, dt);
        });
        p_.run_actions();
    }
    void update_drag() override { p_.update_drag(); }
    // No input event stands behind this refresh, so the handled result has nobody to go to and is
    // dropped.
    void update_mouse_state() override {
        bool handled = false;
        p_.update_mouse_state(0, false, handled);
    }
    void collect_garbage() override { p_.collect_garbage(); }
    void audio_tick() override { p_.audio().tick(); }
    void audio_pause() override { p_.audio().pause(); }

private:
    Player& p_;
    std::optional<double>& next_timer_;
    QeStick& qe_;
};

// Carries out the steps of one frame for pennon_core::run_frame. Steps of the display list or the
// load service do nothing while the player lacks that part; the others go to the player or open an
// update directly.
class PlayerFrameRun final : public FrameServices {
public:
    explicit PlayerFrameRun(Player& p) : p_(p) {}
    double frame_rate() const override { return p_.frame_rate(); }
    bool preload(ExecutionLimit& limit) override { return p_.preload(limit); }
    // Does nothing without a stage renderer, though joining() is still asked first, before the
    // update opens.
    void release_removed_caches(bool drawn_since_frame, bool no_picture_before) override {
        const bool joining = p_.joining();
        if (auto* r = p_.stage_renderer())
            p_.mutate_with_update_context([&](UpdateContext& ctx) {
                r->frame_started(ctx, drawn_since_frame, no_picture_before, joining, p_.renders());
            });
    }
    void stage_frame_start() override {
        const bool smooth = p_.smooth_motion().frame_interpolation;
        with_display([&](DisplayListService& d, UpdateContext& ctx) { d.begin_frame(ctx, smooth); });
    }
    void game_input() override {
        p_.mutate_with_update_context([](UpdateContext& ctx) { game_input::frame(ctx); });
    }
    bool root_is_avm2() override {
        bool as3 = false;
        p_.mutate_with_update_context([&](UpdateContext& ctx) { as3 = ctx.root.root_movie->is_action_script_3(); });
        return as3;
    }
    void run_avm2_phases() override {
        with_display([](DisplayListService& d, UpdateContext& ctx) { d.run_avm2_phases(ctx); });
    }
    void frame_done() override {
        with_display([](DisplayListService& d, UpdateContext& ctx) { d.end_frame(ctx); });
    }
    void run_avm1_frame() override {
        // The interpreter's clips pending removal leave the display list, then
        // the clips of the AVM1 execution list run their frames.
        p_.mutate_with_update_context([this](UpdateContext& ctx) {
            // Without a display list nothing here can take the waiting clips out, so the queue is
            // emptied instead of growing from frame to frame.
            if (auto* display = p_.display_list()) display->run_avm1_frame(ctx);
            else ctx.root.avm1_unload_queue.clear();
        });
    }
    void run_actions() override { p_.run_actions(); }
    void movie_clip_on_load() override {
        if (auto* loads = p_.load_service())
            p_.mutate_with_update_context([&](UpdateContext& ctx) { loads->movie_clip_on_load(ctx); });
    }
    void post_frame_callbacks() override {
        if (auto* loads = p_.load_service())
            p_.mutate_with_update_context([&](UpdateContext& ctx) { loads->post_frame_callbacks(ctx); });
    }
    // Works in two passes. Sounds with an AVM1 object first get their current position from the
    // backend; then the manager reports which sounds ended, and those get their final position and
    // their completion event.
    void update_sounds() override {
        // Milliseconds of the backend as the whole number a Sound reads.
        const auto sound_ms = [](double ms) -> std::uint32_t {
            // Written as a negated test so that NaN gives 0 too, along with zero and negative
            // positions.
            if (!(ms > 0)) return 0;
            return ms >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(std::lround(ms));
        };
        p_.mutate_with_update_context([&](UpdateContext& ctx) {
            // A sound whose position the backend can't tell keeps the position its object was last
            // given.
            for (const SoundInstance& s : ctx.root.audio_manager.sounds)
                if (s.avm1_object)
                    if (const auto ms = ctx.audio.get_sound_position(s.instance))
                        ctx.avm1.set_sound_position(ctx, *s.avm1_object, sound_ms(*ms));
            // The final position comes from the ended record, not from another question to the
            // backend about the instance.
            auto ended = ctx.root.audio_manager.update_sounds(ctx.audio, ctx.sound_owners());
            std::optional<pennon_gc::GcErased> level0;
            // Looked up once for the whole list. With no level-0 clip the final positions are
            // still written, but onSoundComplete isn't queued for any of the sounds.
            if (ctx.display_list) level0 = ctx.display_list->level0_clip(ctx);
            for (const EndedSound& e : ended) {
                if (e.avm1_object) ctx.avm1.set_sound_position(ctx, *e.avm1_object, sound_ms(e.position_ms));
                // The AVM1 Sound hears of it on behalf of the level-0 clip.
                if (e.avm1_object && level0)
                    ctx.root.actions.queue(2,
                                           QueuedAction{MethodAction{*e.avm1_object, "onSoundComplete", {}}, *level0});
                // An ActionScript 3 play's SoundChannel.
                if (e.avm2_object) {
                    ScriptEvent complete;
                    complete.family = ScriptEvent::Family::Plain;
                    complete.type = "soundComplete";
                    (void)ctx.avm2.dispatch_event(ctx, *e.avm2_object, *e.avm2_object, complete);
                }
            }
        });
    }
    void local_connections() override {
        p_.mutate_with_update_context([](UpdateContext& ctx) { LocalConnections::deliver(ctx); });
    }
    void update_drag() override { p_.update_drag(); }
    void update_mouse_state() override {
        bool handled = false;
        p_.update_mouse_state(0, false, handled);
    }
    void collect_garbage() override { p_.collect_garbage(); }
    void release_waiting_input(bool force) override { p_.release_waiting_input(force); }

private:
    // Opens an update only when there is a display list. Otherwise f is never called, and the step
    // passes without effect.
    template <class F>
    void with_display(F&& f) {
        if (auto* display = p_.display_list())
            p_.mutate_with_update_context([&](UpdateContext& ctx) { f(*display, ctx); });
    }
    Player& p_;
};

// Actions through the AVM1 seam; the display list answers what the drop rule
// asks of a clip. Bytecode waits for the interpreter.
class SeamActionRunner final : public ActionRunner {
public:
    // Keeps a reference to the update context, so a runner must not outlive the update it was made
    // in; run_queued_actions makes one for each run.
    explicit SeamActionRunner(UpdateContext& ctx) : ctx_(ctx) {}
    // This and the two questions below answer false without a display list, so a clip then counts
    // as neither AVM2, unloaded nor about to unload.
    bool clip_is_avm2(pennon_gc::GcErased c) override {
        return ctx_.display_list && ctx_.display_list->clip_is_avm2(c);
    }
    bool clip_unloaded(pennon_gc::GcErased c) override {
        return ctx_.display_list && ctx_.display_list->clip_unloaded(c);
    }
    bool clip_pending_unload(pennon_gc::GcErased c) override {
        return ctx_.display_list && ctx_.display_list->clip_pending_unload(c);
    }
    // The panel game hears of the clip before its code runs, and only while the stick is armed.
    // When the AVM1 side returns false, the block is recorded as a stub and the queue goes on.
    void run_stack_frame(pennon_gc::GcErased clip, std::string_view name, const ActionCode& code,
                         bool mark_activation) override {
        if (ctx_.qe && ctx_.qe->armed())
            if (auto* game = ctx_.seams->sticky_panel.get()) game->action_block(ctx_, clip);
        if (!ctx_.avm1.run_stack_frame(ctx_, clip, name, code, mark_activation)) no_bytecode();
    }
    void run_method(pennon_gc::GcErased, pennon_gc::GcErased object, std::string_view name,
                    std::span<const ScriptValue> args) override {
        ctx_.avm1.call_method(ctx_, object, name, args);
    }
    void notify_listeners(pennon_gc::GcErased, std::string_view listener, std::string_view method,
                          std::span<const ScriptValue> args) override {
        ctx_.avm1.notify_listeners(ctx_, listener, method, args);
    }
    // Remembers the clip under construction, because run_child_frame is given only code and has to
    // learn from here which clip to run it on. end_construct forgets it again.
    void begin_construct(pennon_gc::GcErased clip) override { constructing_ = clip; }
    void end_construct() override { constructing_.reset(); }
    // A constructor without a prototype property gives Undefined as an ordinary value; the error
    // side of the result is never used here.
    std::expected<ScriptValue, ScriptError> get_prototype(pennon_gc::GcErased constructor) override {
        if (auto proto = ctx_.avm1.get_property(ctx_, constructor, "prototype")) return *proto;
        return ScriptValue{Undefined{}};
    }
    std::optional<pennon_gc::GcErased> clip_object(pennon_gc::GcErased clip) override {
        return ctx_.avm1.clip_script_object(ctx_, clip);
    }
    std::uint8_t swf_version(pennon_gc::GcErased clip) override { return ctx_.avm1.clip_swf_version(ctx_, clip); }
    void define(pennon_gc::GcErased object, std::string_view name, const ScriptValue& value,
                std::uint8_t attributes) override {
        ctx_.avm1.define_with_attributes(ctx_, object, name, value, attributes);
    }
    // Valid between begin_construct and end_construct. Outside that pair there is no clip to run
    // on, so the code is skipped and recorded as a stub.
    void run_child_frame(const ActionCode& code) override {
        if (!constructing_ || !ctx_.avm1.run_stack_frame(ctx_, *constructing_, "[Actions]", code, false)) no_bytecode();
    }
    void exec_constructor(pennon_gc::GcErased constructor, pennon_gc::GcErased object) override {
        ctx_.avm1.construct_on(ctx_, constructor, object);
    }

private:
    void no_bytecode() { ctx_.stubs.encounter(Stub::other("ActionScript 1/2 bytecode in queued actions")); }
    UpdateContext& ctx_;
    std::optional<pennon_gc::GcErased> constructing_;
};

// Answers the GcPacer's questions from the renderer and the arena. The arena answers each enter
// the arena by themselves, so collect_garbage makes this object outside an update.
class PlayerPacing final : public PacerServices {
public:
    PlayerPacing(pennon_gc::Arena<GcRootData>& arena, pennon_render::RenderBackend& renderer)
        : arena_(arena), renderer_(renderer) {}
    bool memory_is_tight() override { return renderer_.memory_is_tight(); }
    bool memory_is_short() override { return renderer_.memory_is_short(); }
    // Reads and clears the request in one step, so one request is reported once: after a true
    // answer the next call gives false until it is set again.
    bool take_full_collection_request() override {
        return arena_.mutate([](pennon_gc::Mutation&, GcRootData& root) {
            return std::exchange(root.full_collection_requested, false);
        });
    }
    std::uint32_t loads_in_flight() override {
        return arena_.mutate_const(
            [](pennon_gc::Mutation&, const GcRootData& root) { return root.loads_in_flight->load(); });
    }
    std::size_t orphan_count() override {
        return arena_.mutate_const([](pennon_gc::Mutation&, const GcRootData& root) { return root.orphans.size(); });
    }
    // Also publishes the count to the memory owners' record. Only gc_objects is filled in; the
    // other fields go out with their default values.
    std::uint64_t count_owners() override {
        pennon_memory::memory_owners::Owners owners;
        owners.gc_objects = arena_.live_objects();
        pennon_memory::memory_owners::set_owners(owners);
        return owners.gc_objects;
    }

private:
    pennon_gc::Arena<GcRootData>& arena_;
    pennon_render::RenderBackend& renderer_;
};

// The root's settling step, handed to ArenaPacing with the arena in collect_garbage.
auto settle_player_root = [](pennon_gc::Finalization& fc, GcRootData& root) { PlayerArena::settle(fc, root); };

}  // namespace

FrameLoop& Player::frame_loop() noexcept { return frame_->loop; }
GcPacer& Player::gc_pacer() noexcept { return frame_->pacer; }
FrameRunState& Player::frame_run_state() noexcept { return frame_->run; }
// Derived from the loop's run state; there is no second flag to keep in step with it.
bool Player::paused() const noexcept { return frame_->loop.run_state == RunState::Paused; }
SmoothMotion& Player::smooth_motion() noexcept { return frame_->smooth; }

void Player::set_frame_interpolation(bool on) {
    // Setting the current value again costs neither an update nor a new picture.
    if (frame_->smooth.frame_interpolation == on) return;
    frame_->smooth.frame_interpolation = on;
    // Held clips and the capture of starting transforms join with the renderer.
    if (display_) mutate_with_update_context([&](UpdateContext& ctx) { display_->set_smooth_motion(ctx, on); });
    needs_render_ = true;
}

bool Player::needs_interpolated_render() const noexcept {
    // The qualified name is needed: inside the class the plain one would find this member, not the
    // free function.
    return pennon_core::needs_interpolated_render(frame_->smooth, frame_->loop, frame_rate_);
}

// The simulated clock moves before the loop runs, so scripts in this tick see the time with
// elapsed_ms included: from 1000 with 16 elapsed they read 1016. It stands still while paused.
void Player::tick(double elapsed_ms) {
    // Script time reads this clock instead of the wall clock when asked to.
    if (!paused() && settings_.simulated_clock) simulated_clock_ms_ += elapsed_ms;
    PlayerTick services(*this, frame_->loop.time_til_next_timer, frame_->qe);
    // The loop and the frame run each hold a copy of this flag. The tick works on the loop's copy,
    // and the result is copied back afterwards for readers of the run's copy, such as
    // broadcast_render.
    frame_->loop.mouse_state_due = frame_->run.mouse_state_due;
    frame_->loop.tick(elapsed_ms, services);
    frame_->run.mouse_state_due = frame_->loop.mouse_state_due;
}

void Player::run_frame() {
    PlayerFrameRun services(*this);
    pennon_core::run_frame(frame_->run, frame_->pacer, services);
    // Only ever raises the player's flag, so a redraw asked for elsewhere survives a frame that
    // needs none. render_at clears both flags.
    if (frame_->run.needs_render) needs_render_ = true;
    frame_has_run_ = true;
    if (activate_after_frame_) {
        // Cleared before the broadcast, so the focus event is sent once for each time the flag was
        // set.
        activate_after_frame_ = false;
        broadcast_focus(true);
    }
}

void Player::run_actions() {
    mutate_with_update_context([](UpdateContext& ctx) {
        // Set for this run only. Callers that use run_queued_actions directly, such as
        // broadcast_render, leave the flag as they found it.
        ctx.actions_may_collect = true;
        run_queued_actions(ctx);
        ctx.actions_may_collect = false;
    });
}

// Takes an open context so that code already inside an update can work off the queue without
// opening another.
void run_queued_actions(UpdateContext& ctx) {
    SeamActionRunner runner(ctx);
    pennon_core::run_actions(ctx.root.actions, runner);
}

void Player::note_problem_report() {
    // Tested before the update is opened, so a report costs nothing while the stick isn't armed.
    if (!frame_->qe.armed()) return;
    if (auto* game = seams_->sticky_panel.get())
        mutate_with_update_context([&](UpdateContext& ctx) { game->report_sent(ctx); });
}

// One step of the pacer, which decides from the services and the current process readings how much
// to collect. collect_all skips the pacer and goes straight to the arena.
void Player::collect_garbage() {
    ArenaPacing paced(arena_->arena, settle_player_root);
    PlayerPacing services(arena_->arena, *renderer_);
    frame_->pacer.step(paced, services, ProcessReadings::current());
}

// The running cycle is finished first, then a whole fresh one runs, so that
// everything unreachable at the call is freed (the arena settles the root in
// each finalisation window).
void Player::collect_all() { arena_->arena.collect_all(); }

}  // namespace pennon_core
