/*
 * Applies what scripts change of the stage and tells them of its size and display state. The
 * alignment and scale mode setters store into the player root's stage settings and rebuild the
 * view matrices. Notices go to one script machine, chosen by the root movie's kind: an event on
 * the stage's AS3 object, or a call to the AVM1 listeners. The AS3 path sends nothing until
 * make_stage_avm2_object has stored that object.
 */
#include "core/display/stage.hpp"

#include <array>

#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stack_guard.hpp"
#include "core/seams/script_seams.hpp"
#include "core/stage/stage_view.hpp"

namespace pennon_display {

namespace {

constexpr int kStage3dCount = 4;

// The root movie's kind decides between the two script machines' paths.
bool root_is_action_script_3(const UpdateContext& ctx) { return ctx.root.stage_settings.movie_is_action_script_3; }

// The AVM1 side hears of the stage through its child at depth 0 (level 0).
bool has_level0(const UpdateContext& ctx) {
    auto stage = stage_of(ctx);
    return stage && container_of(*stage)->child_at_depth(0).has_value();
}

}  // namespace

// Flags are or-ed together, so order and repeats do not matter and opposite letters can both be
// set. For example "tLT" gives TOP and LEFT, which stage_align_text writes as "TL".
StageAlign stage_align_from_script(pennon_wstr::WStr text) {
    StageAlign out;
    for (std::uint32_t i = 0; i < text.len(); ++i) {
        switch (text.at(i)) {
            case 'T':
            case 't': out.bits |= StageAlign::TOP; break;
            case 'B':
            case 'b': out.bits |= StageAlign::BOTTOM; break;
            case 'L':
            case 'l': out.bits |= StageAlign::LEFT; break;
            case 'R':
            case 'r': out.bits |= StageAlign::RIGHT; break;
            default: break;
        }
    }
    return out;
}

std::string stage_align_text(StageAlign align) {
    std::string out;
    if (align.has(StageAlign::TOP)) out += 'T';
    if (align.has(StageAlign::BOTTOM)) out += 'B';
    if (align.has(StageAlign::LEFT)) out += 'L';
    if (align.has(StageAlign::RIGHT)) out += 'R';
    return out;
}

bool set_stage_align(UpdateContext& ctx, StageAlign align) {
    auto& stage = ctx.root.stage_settings;
    if (stage.forced_align) return false;
    stage.align = align;
    // Must follow the store: the rebuild is handed only the context and finds the new alignment
    // there.
    pennon_core::build_stage_matrices(ctx);
    return true;
}

// The old mode is not compared, so setting the same one again still rebuilds the matrices and
// returns true.
bool set_stage_scale_mode(UpdateContext& ctx, StageScaleMode mode) {
    auto& stage = ctx.root.stage_settings;
    if (stage.forced_scale_mode) return false;
    stage.scale_mode = mode;
    pennon_core::build_stage_matrices(ctx);
    return true;
}

PerspectiveProjection default_stage_projection() { return PerspectiveProjection{250.0, 250.0, 55.0}; }

void set_stage_perspective_projection(const DisplayObject& stage, std::optional<PerspectiveProjection> projection) {
    const PerspectiveProjection wanted = projection.value_or(default_stage_projection());
    auto& stored = stage.base_mut().rare_mut().perspective_projection;
    // Storing an equal projection ends here and leaves the cached bitmaps valid.
    if (stored == wanted) return;
    stored = wanted;
    invalidate_from_parent(stage);
}

void make_stage_avm2_object(UpdateContext& ctx) {
    auto stage = stage_of(ctx);
    // Makes repeated calls harmless: a stage that has its object keeps it and its Stage3D objects.
    if (!stage || avm2_object(*stage)) return;
    // The machine makes the stage's object without running a constructor.
    auto object = ctx.avm2.construct_script_object(ctx, stage->erase());
    // Nothing has been stored yet, so a later call can try again.
    if (!object) return;
    std::vector<GcErased> stage3ds;
    // One that cannot be made is left out, so the list may be shorter than kStage3dCount and an
    // index need not match the round of the loop.
    for (int i = 0; i < kStage3dCount; ++i)
        if (auto s3d = ctx.avm2.make_stage3d(ctx, *object)) stage3ds.push_back(*s3d);
    set_avm2_object(ctx, *stage, *object);
    stage->as<StageRecord>().write(ctx.mc).stage3ds = std::move(stage3ds);
}

void notify_stage_resized(UpdateContext& ctx) {
    if (root_is_action_script_3(ctx)) {
        auto stage = stage_of(ctx);
        if (!stage) return;
        pennon_core::ScriptEvent resize;
        resize.family = pennon_core::ScriptEvent::Family::Plain;
        resize.type = "resize";
        if (auto object = avm2_object(*stage)) ctx.avm2.dispatch_event(ctx, object, stage->erase(), resize);
        return;
    }
    // With nothing at depth 0 the AVM1 listeners are not called.
    if (has_level0(ctx)) ctx.avm1.notify_listeners(ctx, "Stage", "onResize", {});
}

void fire_stage_fullscreen_event(UpdateContext& ctx) {
    const bool full = ctx.root.stage_settings.is_fullscreen();
    if (root_is_action_script_3(ctx)) {
        auto stage = stage_of(ctx);
        if (!stage) return;
        auto object = avm2_object(*stage);
        // Unlike the resize notice, this one leaves before the event is built when the stage has
        // no AS3 object.
        if (!object) return;
        pennon_core::ScriptEvent event;
        event.family = pennon_core::ScriptEvent::Family::FullScreen;
        event.type = "fullScreen";
        event.full_screen = full;
        // The event's construction runs scripts: with the lowered stack line.
        pennon_core::stack_guard::lowered([&] { ctx.avm2.dispatch_event(ctx, object, stage->erase(), event); });
        return;
    }
    if (!has_level0(ctx)) return;
    // The listener gets one argument, true when the stage is now full screen.
    const std::array<pennon_core::ScriptValue, 1> args{full};
    ctx.avm1.notify_listeners(ctx, "Stage", "onFullScreen", args);
}

void set_up_stage(UpdateContext& ctx, const DisplayObject& stage) {
    set_stage_perspective_projection(stage, std::nullopt);
    // If the machine is not set up yet, the stage is left without an object, and
    // make_stage_avm2_object has to be called again later.
    if (ctx.avm2.is_set_up()) make_stage_avm2_object(ctx);
}

}  // namespace pennon_display
