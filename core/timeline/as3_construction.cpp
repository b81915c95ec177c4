// The ActionScript 3 construction step of a clip (its own object the first
// time, then the children its frame placed) and its frame-script step (once
// per frame change, then a goto asked for during the script).
#include <algorithm>

#include "core/display/frame_phases.hpp"
#include "core/display/frame_work_walk.hpp"
#include "core/frame/frame_run.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/as3_defaults.hpp"
#include "core/timeline/frame_execution.hpp"
#include "core/timeline/goto.hpp"
#include "gc/arena.hpp"

namespace pennon_timeline {
namespace {

bool has_script_at(const ClipData& d, std::uint16_t frame) {
    return frame < d.frame_scripts.size() && d.frame_scripts[frame].has_value();
}

// A script is owed for the due frame and has not run there: a pass runs it
// (given the clip's object), and a pass that may skip the clip asks the same.
bool owes_due_script(const ClipData& d) {
    return d.owes_frame_script && d.last_script_frame != d.due_script_frame && has_script_at(d, d.due_script_frame);
}

}  // namespace

pennon_core::FramePhase frame_phase(const UpdateContext& ctx) {
    auto stage = pennon_display::stage_record(ctx);
    return stage ? stage->frame_phase : pennon_core::FramePhase::Idle;
}

void set_frame_phase(UpdateContext& ctx, pennon_core::FramePhase phase) {
    if (auto stage = pennon_display::stage_record(ctx)) stage.write(ctx.mc).frame_phase = phase;
}

void ClipData::construct_frame(UpdateContext& ctx, const DisplayObject& clip) {
    pennon_timeline::construct_frame(ctx, clip);
}

void ClipData::run_frame_scripts(UpdateContext& ctx, const DisplayObject& clip) {
    if (!is_as3(clip)) return;
    run_local_frame_scripts(ctx, clip);
    // Whatever gives the clip frame work later (a new frame, a goto, loaded
    // frames, a frame script added, a child placed) marks it then: the pass
    // need not come back each frame to look.
    clip.base_mut().flags |= pennon_display::flag::FRAME_SCRIPTS_SETTLED;
}

pennon_display::ClipTimeline::RemarkFacts ClipData::remark_facts() const {
    RemarkFacts f;
    f.several_frames_loaded = shared->frames_loaded() > 1;
    f.has_frames = shared->total_frames > 0;
    f.has_frame_scripts = std::ranges::any_of(frame_scripts, [](const auto& s) { return s.has_value(); });
    f.pending_frame = pending_goto.has_value();
    // A goto marks the clip itself.
    f.goto_flag = false;
    f.script_for_current_frame = has_script_at(*this, current_frame);
    f.current_frame_script_ran = last_script_frame == current_frame;
    return f;
}

bool ClipData::pass_runs_nothing() const { return !pending_goto && !owes_due_script(*this); }

bool ClipData::construct_does_nothing(const DisplayObject& clip, bool kept) const {
    namespace flag = pennon_display::flag;
    // What construct_frame reads, each as it must be for it to do nothing.
    if (!is_as3(clip) || shared->frames_loaded() < 1 || !pennon_display::avm2_object(clip)) return false;
    if (has(clip_flag::LOOP_PENDING) || owes_frame_script != has_script_at(*this, current_frame)) return false;
    if (!has(clip_flag::INITIALIZED) && clip.base().has(flag::PLACED_BY_SCRIPT)) return true;
    const auto* c = pennon_display::container_of(clip);
    if (!c || c->holds_copied_children()) return false;
    const bool constructing = has(clip_flag::CONSTRUCTING_CHILDREN);
    const auto& list = c->render_list_ref();
    for (const auto& child : c->noted_frame_work()) {
        const auto& cb = child.base();
        if (!(cb.flags & (flag::FRAME_WORK | flag::IN_FRAME_SCRIPTS))) continue;
        // One the walk would not find where it was put is left to the walk.
        if (cb.render_slot >= list.size() || !(list[cb.render_slot] == child)) return false;
        if (!cb.has(flag::FRAME_WORK)) continue;
        const bool has_object = static_cast<bool>(pennon_display::avm2_object(child));
        const bool passed_over = constructing ? !has_object : !has_object && cb.has(kPlacedWithoutParentObject);
        if (!passed_over && !pennon_display::construct_does_nothing(child, kept)) return false;
    }
    return true;
}

bool ClipData::frame_script_waits() const {
    return has_script_at(*this, current_frame) && last_script_frame != current_frame;
}

void ClipData::run_queued_frame_script(UpdateContext& ctx, const DisplayObject& clip) {
    auto& d = clip_data_mut(clip);
    d.last_script_frame.reset();
    d.owes_frame_script = true;
    pennon_display::break_frame_quiet(clip);
    run_local_frame_scripts(ctx, clip);
}

bool has_frame_script(const DisplayObject& clip, std::uint16_t frame) { return has_script_at(*clip_data(clip), frame); }

void allocate_as_avm2_object(UpdateContext& ctx, const DisplayObject& clip) {
    auto obj = as3_of(ctx).allocate(ctx, clip, clip_data(clip)->shared->symbol_class);
    if (obj) pennon_display::set_avm2_object(ctx, clip, *obj);
    // A parentless clip still needs its frames run.
    if (!clip.base().parent) pennon_display::add_orphan(ctx, clip);
}

void construct_as_avm2_object(UpdateContext& ctx, const DisplayObject& clip) {
    if (!pennon_display::avm2_object(clip)) return;
    if (auto r = as3_of(ctx).construct(ctx, clip); !r) {
        clip_data_mut(clip).set(clip_flag::CONSTRUCTOR_FAILED, true);
        as3_of(ctx).uncaught_error(ctx, clip, "Error running AVM2 construction for movie clip", r.error().text);
    }
}

void construct_frame(UpdateContext& ctx, const DisplayObject& clip) {
    namespace flag = pennon_display::flag;
    const auto& d = *clip_data(clip);
    if (is_as3(clip) && (d.shared->frames_loaded() >= 1 || d.shared->total_frames == 0)) {
        if (pennon_display::avm2_object(clip)) {
            clip_data_mut(clip).set(clip_flag::LOOP_PENDING, false);
            if (d.has(clip_flag::INITIALIZED) || !clip.base().has(flag::PLACED_BY_SCRIPT)) {
                // Only a child with frame work is constructed: the others are not visited.
                pennon_display::each_frame_work_child(
                    *pennon_display::container_of(clip), [&](const DisplayObject& child) {
                        bool has_object = static_cast<bool>(pennon_display::avm2_object(child));
                        bool marked = child.base().has(flag::FRAME_WORK);
                        if (clip_data(clip)->has(clip_flag::CONSTRUCTING_CHILDREN)) {
                            if (has_object && marked) pennon_display::construct_frame(ctx, child);
                        } else if (!(!has_object && child.base().has(kPlacedWithoutParentObject)) && marked) {
                            pennon_display::construct_frame(ctx, child);
                        }
                    });
            }
        } else {
            allocate_as_avm2_object(ctx, clip);
            clip_data_mut(clip).set(clip_flag::LOOP_PENDING, false);
            // The Sprite constructor's super call constructs the timeline children.
            clip_data_mut(clip).set(clip_flag::CONSTRUCTING_CHILDREN, true);
            construct_as_avm2_object(ctx, clip);
            auto list = pennon_display::container_of(clip)->render_list();
            for (const auto& child : *list)
                if (pennon_display::avm2_object(child) || child.base().has(flag::FRAME_WORK))
                    pennon_display::construct_frame(ctx, child);
            clip_data_mut(clip).set(clip_flag::CONSTRUCTING_CHILDREN, false);
            pennon_display::on_construction_complete(ctx, clip);
            clip_data_mut(clip).set(clip_flag::INITIALIZED, true);
        }
    }
    if (frame_phase(ctx) == pennon_core::FramePhase::Construct) {
        auto& m = clip_data_mut(clip);
        const bool owes = has_script_at(m, m.current_frame);
        if (m.owes_frame_script != owes) pennon_display::break_frame_quiet(clip);
        m.owes_frame_script = owes;
    }
    // The next inner goto's pass takes this answer at once.
    (void)pennon_display::construct_does_nothing(clip, true);
}

void run_local_frame_scripts(UpdateContext& ctx, const DisplayObject& clip) {
    const auto& d = *clip_data(clip);
    if (pennon_display::avm2_object(clip) && !d.has(clip_flag::IN_FRAME_SCRIPT) && owes_due_script(d)) {
        if (clip.base().swf_version() <= 9) {
            const auto* c = pennon_display::container_of(clip);
            for (const auto& child : c->render_list_ref()) {
                if (!pennon_display::avm2_object(child) && !child.base().has(kPlacedWithoutParentObject) &&
                    child.base().is_action_script_3()) {
                    pennon_timeline::construct_frame(ctx, clip);
                    break;
                }
            }
        }
        auto& m = clip_data_mut(clip);
        std::uint16_t frame = m.due_script_frame;
        auto script = *m.frame_scripts[frame];
        m.last_script_frame = frame;
        m.owes_frame_script = false;
        pennon_display::break_frame_quiet(clip);
        m.set(clip_flag::IN_FRAME_SCRIPT, true);
        auto r = as3_of(ctx).call_frame_script(ctx, clip, script);
        if (!r) {
            stop(ctx, clip);
            as3_of(ctx).uncaught_error(ctx, clip, "Error running AVM2 frame script", r.error().text);
        }
        clip_data_mut(clip).set(clip_flag::IN_FRAME_SCRIPT, false);
    }
    auto pending = std::exchange(clip_data_mut(clip).pending_goto, std::nullopt);
    if (!pending) return;
    if (pending->play == GotoPlay::Play) {
        set_playing(clip, true);
        if (is_as3(clip)) pennon_display::set_flag_upwards(clip, pennon_display::flag::HAS_ENTER_WORK);
    } else {
        stop(ctx, clip);
    }
    if (pending->frame == clip_data(clip)->current_frame) {
        if (is_as3(clip)) {
            if (clip.base().swf_version() >= 10) {
                pennon_display::run_inner_goto_frame(ctx, {}, clip);
            } else {
                clip.base_mut().flags |= pennon_display::flag::SKIP_NEXT_ENTER_FRAME;
                pennon_display::set_flag_upwards(clip, pennon_display::flag::HAS_ENTER_WORK);
            }
        }
    } else {
        run_goto(ctx, clip, pending->frame, false);
    }
    if (clip.base().swf_version() < 10) pennon_timeline::construct_frame(ctx, clip);
}

void add_frame_script(UpdateContext& ctx, const DisplayObject& clip, std::uint16_t frame_index,
                      std::optional<pennon_gc::GcErased> script) {
    auto& d = clip_data_write(ctx.mc, clip);
    std::size_t at = static_cast<std::size_t>(frame_index) + 1;
    if (d.frame_scripts.size() <= at) d.frame_scripts.resize(at + 1);
    d.frame_scripts[at] = script;
    // A script of the due frame, not only of the current one, is read by a pass.
    pennon_display::break_frame_quiet(clip);
    if (at == d.current_frame && frame_phase(ctx) != pennon_core::FramePhase::FrameScripts) {
        d.owes_frame_script = script.has_value();
        d.last_script_frame.reset();
        // Due at the next frame-script pass, which visits marked clips only.
        pennon_display::set_flag_upwards(clip, pennon_display::flag::FRAME_WORK);
    }
}

}  // namespace pennon_timeline
