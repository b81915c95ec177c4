/*
 * Runs one frame of the timelines, in an order chosen by the root movie's script machine. The AVM1
 * path collects the execution list, unlinking clips flagged as removed on the way, then runs the
 * clips and finishes pending removals. The ActionScript 3 path sets the frame phase before each
 * display-list step and ends at idle.
 */
#include "core/timeline/frame_driver.hpp"

#include "core/frame/frame_run.hpp"
#include "core/timeline/frame_execution.hpp"
#include "core/update_context.hpp"
#include "gc/arena.hpp"

namespace pennon_timeline {
namespace {

// The execution list from its head, without the clips that left the display list.
std::vector<DisplayObject> exec_list(UpdateContext& ctx) {
    std::vector<DisplayObject> out;
    auto stage = pennon_display::stage_record(ctx);
    if (!stage) return out;
    std::optional<DisplayObject> prev;
    auto cur = stage->avm1_exec_head;
    while (cur) {
        // Read before the unlinking below, which resets this link.
        auto next = clip_data(*cur)->next_in_exec_list;
        if (cur->base().has(pennon_display::flag::AVM1_REMOVED)) {
            if (prev) clip_data_write(ctx.mc, *prev).next_in_exec_list = next;
            else stage.write(ctx.mc).avm1_exec_head = next;
            clip_data_write(ctx.mc, *cur).next_in_exec_list.reset();
        } else {
            out.push_back(*cur);
            prev = cur;
        }
        cur = next;
    }
    return out;
}

}  // namespace

void run_timeline_frame(UpdateContext& ctx, bool root_is_as3) {
    using pennon_core::FramePhase;
    if (!root_is_as3) {
        // The loop walks a copy, so clips linked in while it runs wait for the next frame.
        for (const auto& clip : exec_list(ctx)) run_frame_avm1(ctx, clip);
        pennon_display::finish_pending_removals(ctx);
        return;
    }
    set_frame_phase(ctx, FramePhase::Enter);
    pennon_display::run_enter_frame_phase(ctx);
    set_frame_phase(ctx, FramePhase::Construct);
    pennon_display::run_construct_frame_phase(ctx);
    set_frame_phase(ctx, FramePhase::FrameScripts);
    pennon_display::run_frame_scripts_phase(ctx);
    set_frame_phase(ctx, FramePhase::Idle);
}

}  // namespace pennon_timeline
