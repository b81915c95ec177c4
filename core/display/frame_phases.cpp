/*
 * Connects the frame run's phases to the display list: DisplayPhases answers the phase runner from
 * object flags and the stage record, and the free functions below build one for a pass and hand it
 * over with the orphan list. Objects cross that boundary as erased handles and become display
 * objects again on arrival. The shared state sits in the stage record: the current phase, the
 * frame-script queue, the capture serial and the held clips. begin_stage_frame and end_stage_frame
 * bracket a frame; between them in_frame_run makes hold_clip refuse new clips.
 */
#include "core/display/frame_phases.hpp"
#include "core/display/interpolation_capture.hpp"

#include "core/display/ops.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/load_service.hpp"
#include "core/seams/script_seams.hpp"

namespace pennon_display {
namespace {

DisplayObject obj(GcErased e) { return DisplayObject::from_erased(e); }

// Steps a picture serial and skips 0 when it wraps: 7 gives 8, while 4294967295 + 1 wraps to 0 and
// so gives 1.
std::uint32_t next_picture(std::uint32_t n) { return n + 1 == 0 ? 1 : n + 1; }

}  // namespace

DisplayPhases::DisplayPhases(UpdateContext& ctx) : ctx_(ctx), stage_(stage_record(ctx)) {}

bool DisplayPhases::has_parent(GcErased o) { return obj(o).base().parent.has_value(); }

bool DisplayPhases::created_by_script(GcErased o) { return obj(o).base().has(flag::PLACED_BY_SCRIPT); }

// The kind test has to precede the last operand, which reads a field of the movie clip record.
bool DisplayPhases::kept_timeline_clip(GcErased o) {
    auto d = obj(o);
    return d.kind() == Kind::MovieClip && d.base().has(flag::IS_ROOT) &&
           d.as<MovieClipRecord>()->avm2_construction_started;
}

// Without a stage the phase reads as Idle, and set_phase drops what it is given.
pennon_core::FramePhase DisplayPhases::phase() const {
    return stage_ ? stage_->frame_phase : pennon_core::FramePhase::Idle;
}

void DisplayPhases::set_phase(pennon_core::FramePhase p) {
    if (stage_) stage_.write(ctx_.mc).frame_phase = p;
}

// The handles are copied out, so children added or removed while the caller walks the result don't
// change what it walks.
std::vector<GcErased> DisplayPhases::stage_children() {
    std::vector<GcErased> out;
    if (!stage_) return out;
    auto list = stage_->children.render_list();
    out.reserve(list->size());
    for (const auto& c : *list) out.push_back(c.erase());
    return out;
}

// Reading the mark also clears it: a second call answers false unless mark_enter_work, or other
// code setting the flag, ran in between.
bool DisplayPhases::take_enter_mark(GcErased child) {
    auto& b = obj(child).base_mut();
    const bool had = b.has(flag::HAS_ENTER_WORK);
    b.flags &= ~flag::HAS_ENTER_WORK;
    return had;
}

// Either flag is enough, and unlike take_enter_mark this leaves both in place.
bool DisplayPhases::has_construct_mark(GcErased child) {
    return (obj(child).base().flags & (flag::FRAME_WORK | flag::IN_FRAME_SCRIPTS)) != 0;
}

void DisplayPhases::run_exit_frame_loads() {
    if (ctx_.loads) ctx_.loads->run_exit_frame(ctx_);
}

void DisplayPhases::update_stage3d() { ctx_.avm2.update_stage3d(ctx_); }

void DisplayPhases::enter_frame(GcErased o) { pennon_display::enter_frame(ctx_, obj(o)); }
void DisplayPhases::construct_frame(GcErased o) { pennon_display::construct_frame(ctx_, obj(o)); }
void DisplayPhases::run_frame_scripts(GcErased o) { pennon_display::run_frame_scripts(ctx_, obj(o)); }
void DisplayPhases::run_frame_scripts_if_changed(GcErased o) {
    pennon_display::run_frame_scripts_if_changed(ctx_, obj(o));
}

void DisplayPhases::stage_run_frame_scripts() {
    if (auto stage = stage_of(ctx_)) pennon_display::run_frame_scripts(ctx_, *stage);
}

std::optional<GcErased> DisplayPhases::pop_local_script_clip() {
    if (!stage_ || stage_->frame_script_queue.empty()) return std::nullopt;
    auto& queue = stage_.write(ctx_.mc).frame_script_queue;
    // Copied before the erase, which destroys the queue's own element.
    DisplayObject clip = queue.front();
    queue.erase(queue.begin());
    // Cleared before the caller gets the clip, so a script it then runs can queue the same clip
    // again.
    clip.as<MovieClipRecord>().write(ctx_.mc).frame_script_queued = false;
    return clip.erase();
}

// The object must be a movie clip; one without a timeline has nothing to run.
void DisplayPhases::run_local_frame_scripts(GcErased o) {
    auto clip = obj(o);
    if (auto* t = clip.as<MovieClipRecord>()->timeline.get()) t->run_queued_frame_script(ctx_, clip);
}

// The flags are reset along with the queue: queue_frame_script turns away a clip whose flag is
// still set, so a clip left flagged could not be queued again.
void DisplayPhases::clear_local_script_queue() {
    if (!stage_ || stage_->frame_script_queue.empty()) return;
    auto queue = std::move(stage_.write(ctx_.mc).frame_script_queue);
    stage_.write(ctx_.mc).frame_script_queue.clear();
    for (const auto& clip : queue) clip.as<MovieClipRecord>().write(ctx_.mc).frame_script_queued = false;
}

bool DisplayPhases::avm2_set_up() { return ctx_.avm2.is_set_up(); }

void DisplayPhases::broadcast(std::string_view event) { ctx_.avm2.broadcast_frame_event(ctx_, event); }

void DisplayPhases::bump_picture_counter() {
    if (stage_) stage_.write(ctx_.mc).capture_serial = next_picture(stage_->capture_serial);
}

// True for an ActionScript 3 clip up to SWF version 9; version 10 gives false.
bool DisplayPhases::goto_runs_next_frame(GcErased clip) {
    const auto& b = obj(clip).base();
    return b.is_action_script_3() && b.swf_version() <= 9;
}

void DisplayPhases::mark_enter_work(GcErased clip) {
    auto d = obj(clip);
    // The skip flag goes on the clip alone; its ancestors get just the enter mark.
    d.base_mut().flags |= flag::SKIP_NEXT_ENTER_FRAME | flag::HAS_ENTER_WORK;
    // Every ancestor, not only up to the first one already marked: the enter
    // phase may have cleared a mark above a marked one.
    for (auto p = d.base().parent; p; p = p->base().parent) p->base_mut().flags |= flag::HAS_ENTER_WORK;
}

void queue_frame_script(UpdateContext& ctx, const DisplayObject& clip) {
    auto stage = stage_record(ctx);
    // The clip's own flag answers whether it already waits, without a search of the queue. The
    // kind test guards the record access after it.
    if (!stage || clip.kind() != Kind::MovieClip || clip.as<MovieClipRecord>()->frame_script_queued) return;
    clip.as<MovieClipRecord>().write(ctx.mc).frame_script_queued = true;
    stage.write(ctx.mc).frame_script_queue.push_back(clip);
}

void add_orphan(UpdateContext& ctx, const DisplayObject& o) {
    if (o.base().parent || !o.base().is_action_script_3()) return;
    if (o.kind() == Kind::MovieClip) ctx.root.orphans.add(o.erase(), pennon_core::OrphanKind::MovieClip);
    else if (o.kind() == Kind::LoaderDisplay) ctx.root.orphans.add(o.erase(), pennon_core::OrphanKind::LoaderDisplay);
}

void run_avm2_phases(UpdateContext& ctx) {
    if (!stage_record(ctx)) return;
    DisplayPhases phases(ctx);
    pennon_core::run_all_phases_avm2(ctx.mc, ctx.root.orphans, phases);
}

void run_inner_goto_frame(UpdateContext& ctx, std::span<const DisplayObject> removed, const DisplayObject& clip) {
    std::vector<GcErased> list;
    list.reserve(removed.size());
    for (const auto& r : removed) list.push_back(r.erase());
    DisplayPhases phases(ctx);
    pennon_core::run_inner_goto_frame(ctx.mc, ctx.root.orphans, phases, list, clip.erase());
}

// The capture must come before the serial steps, since it is given the serial of the picture
// period now ending: with 41 stored, sources are captured under 41 and the frame goes on with 42.
void begin_stage_frame(UpdateContext& ctx, bool smooth_motion) {
    auto stage = stage_record(ctx);
    if (!stage) return;
    auto& s = stage.write(ctx.mc);
    s.in_frame_run = true;
    s.frame_interpolation = smooth_motion;
    // Where everything stands before the frame changes it, for the pictures until the next frame.
    if (smooth_motion)
        if (auto root = stage_of(ctx)) capture_interpolation_sources(*root, s.capture_serial);
    // Held clips are let go at every frame, Smooth Motion on or not.
    drop_held_clips(ctx);
    // A request still open from before the frame is withdrawn, because this function itself lets
    // the held clips go and steps the serial.
    s.update_after_event = false;
    // The capture of transforms for pictures between frames joins with the renderer.
    s.capture_serial = next_picture(s.capture_serial);
    ++s.frame_generation;
    s.ancestor_repeats = 0;
}

void end_stage_frame(UpdateContext& ctx) {
    if (auto stage = stage_record(ctx)) stage.write(ctx.mc).in_frame_run = false;
}

// This only records the wish. Several calls before one render are answered together, so the serial
// steps once for them.
void request_update_after_event(UpdateContext& ctx) {
    ctx.needs_render = true;
    if (auto stage = stage_record(ctx)) stage.write(ctx.mc).update_after_event = true;
}

void answer_update_after_event(UpdateContext& ctx) {
    auto stage = stage_record(ctx);
    if (!stage || !stage->update_after_event) return;
    auto& s = stage.write(ctx.mc);
    // Cleared first thing, so another call without a new request returns early and leaves the
    // serial alone.
    s.update_after_event = false;
    s.capture_serial = next_picture(s.capture_serial);
    drop_held_clips(ctx);
}

bool stage_render_requested(UpdateContext& ctx) {
    auto stage = stage_record(ctx);
    return stage && stage->invalidated;
}

// Steps the serial whether or not a request was open, and leaves held clips as they are.
void answer_stage_render_request(UpdateContext& ctx) {
    auto stage = stage_record(ctx);
    if (!stage) return;
    auto& s = stage.write(ctx.mc);
    s.invalidated = false;
    s.capture_serial = next_picture(s.capture_serial);
}

// Held clips go at once, whichever way the switch turns. The flag lasts until begin_stage_frame
// overwrites it with its own argument.
void set_stage_smooth_motion(UpdateContext& ctx, bool on) {
    drop_held_clips(ctx);
    if (auto stage = stage_record(ctx)) stage.write(ctx.mc).frame_interpolation = on;
}

}  // namespace pennon_display
