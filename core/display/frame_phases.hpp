#pragma once
// The player's frame phases over the display list: the stage and its render
// list, the orphan list of parentless ActionScript 3 clips, the work marks the
// phases read, and the inner phases of a goto inside frame scripts. The order
// of the phases is the frame run's (core/frame/frame_run.hpp); this is what
// they find in the display list.
#include <span>
#include <vector>

#include "core/display/kinds.hpp"
#include "core/frame/frame_run.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_display {

using pennon_core::UpdateContext;

// The phases' services over the display list of one update.
class DisplayPhases final : public pennon_core::PhaseServices {
public:
    explicit DisplayPhases(UpdateContext& ctx);

    bool has_parent(GcErased object) override;
    bool created_by_script(GcErased object) override;
    bool kept_timeline_clip(GcErased object) override;
    pennon_core::FramePhase phase() const override;
    void set_phase(pennon_core::FramePhase phase) override;
    std::vector<GcErased> stage_children() override;
    bool take_enter_mark(GcErased child) override;
    bool has_construct_mark(GcErased child) override;
    void enter_frame(GcErased object) override;
    void construct_frame(GcErased object) override;
    void run_frame_scripts(GcErased object) override;
    void run_frame_scripts_if_changed(GcErased object) override;
    void stage_run_frame_scripts() override;
    bool avm2_set_up() override;
    void broadcast(std::string_view event) override;
    // The stage's frame-script queue.
    std::optional<GcErased> pop_local_script_clip() override;
    void run_local_frame_scripts(GcErased clip) override;
    void clear_local_script_queue() override;
    void run_exit_frame_loads() override;
    void update_stage3d() override;
    void bump_picture_counter() override;
    bool goto_runs_next_frame(GcErased clip) override;
    void mark_enter_work(GcErased clip) override;

private:
    UpdateContext& ctx_;
    Gc<StageRecord> stage_;
};

// Appends a clip to the stage's frame-script queue, unless it waits there already.
void queue_frame_script(UpdateContext& ctx, const DisplayObject& clip);

// A parentless ActionScript 3 movie clip or loader display joins the orphan
// list (once; later calls find it in the membership index). Other objects are
// left alone.
void add_orphan(UpdateContext& ctx, const DisplayObject& o);

// The ActionScript 3 frame over the stage and the orphans; nothing without a stage.
void run_avm2_phases(UpdateContext& ctx);
// A goto inside frame scripts: `removed` are the objects the goto took away.
void run_inner_goto_frame(UpdateContext& ctx, std::span<const DisplayObject> removed, const DisplayObject& clip);

// The stage as a frame starts: in-frame mark, Smooth Motion flag, picture
// counter (never 0) and frame count; and as it ends.
void begin_stage_frame(UpdateContext& ctx, bool smooth_motion);
void end_stage_frame(UpdateContext& ctx);
void set_stage_smooth_motion(UpdateContext& ctx, bool on);
// A script called updateAfterEvent: a picture is wanted, showing the state
// as it is now (held clips let go, the picture counter stepped).
void request_update_after_event(UpdateContext& ctx);
// The render entry, before drawing: answers the request, if there is one.
void answer_update_after_event(UpdateContext& ctx);
// The stage's invalidate request, and its answer after the "render" broadcast.
bool stage_render_requested(UpdateContext& ctx);
void answer_stage_render_request(UpdateContext& ctx);

}  // namespace pennon_display
