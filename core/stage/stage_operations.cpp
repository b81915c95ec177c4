/*
 * Carries out the host's stage operations and lets scripts know of those they can notice. The
 * Player methods do their work inside mutate_with_update_context, where they read or change the
 * root's settings and, for viewport and quality, the renderer. News for scripts goes through the
 * display list if there is one, and otherwise straight to the AVM1 "Stage" listeners.
 */
#include <array>
#include <utility>

#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/display_list_service.hpp"
#include "core/seams/script_seams.hpp"
#include "core/seams/stage_renderer.hpp"
#include "core/stage/stage_view.hpp"
#include "render/backend.hpp"

namespace pennon_core {

void build_stage_matrices(UpdateContext& ctx) {
    // The matrices are rebuilt by this call whatever it returns; false only means that there is no
    // resize to report.
    if (!ctx.root.stage_settings.build_matrices(ctx.renderer)) return;
    if (ctx.display_list) return ctx.display_list->stage_resized(ctx);
    // Without a display list the root clip stands for the stage's child at
    // depth 0, and there is no AS3 stage object to hear it.
    if (ctx.root.stage_settings.movie_is_action_script_3 || !ctx.root.root_clip) return;
    ctx.avm1.notify_listeners(ctx, "Stage", "onResize", {});
}

void fire_fullscreen_event(UpdateContext& ctx) {
    if (ctx.display_list) return ctx.display_list->fullscreen_changed(ctx);
    if (ctx.root.stage_settings.movie_is_action_script_3 || !ctx.root.root_clip) return;
    // Read from the settings at this moment, so the new display state has to be stored before this
    // function runs, as change_display_state does.
    const std::array<ScriptValue, 1> args{ScriptValue(ctx.root.stage_settings.is_fullscreen())};
    ctx.avm1.notify_listeners(ctx, "Stage", "onFullScreen", args);
}

void change_display_state(UpdateContext& ctx, StageDisplayState state) {
    ctx.root.stage_settings.display_state = state;
    fire_fullscreen_event(ctx);
}

void Player::set_viewport_dimensions(ViewportSize size) {
    // Read before the update below, which overwrites the renderer's dimensions.
    const ViewportSize current = renderer_->viewport_dimensions();
    // Compared field by field: a NaN scale factor always counts as different.
    const bool changed =
        current.width != size.width || current.height != size.height || !(current.scale_factor == size.scale_factor);
    if (changed) fresh_picture_ = true;
    mutate_with_update_context([&](UpdateContext& ctx) {
        ctx.renderer.set_viewport_dimensions(size);
        // Runs even for an unchanged size, so a letterbox setting changed earlier takes effect
        // here too.
        build_stage_matrices(ctx);
    });
}

void Player::set_quality(StageQuality quality) {
    mutate_with_update_context([&](UpdateContext& ctx) {
        StageSettings& stage = ctx.root.stage_settings;
        const bool changed = stage.quality != quality;
        stage.quality = quality;
        // At this call the new quality is already stored, while best_or_finer and the renderer
        // still have their former values.
        if (changed && stage_renderer_) stage_renderer_->quality_changed(ctx);
        // Relies on the numeric order of StageQuality: a new enumerator must be placed on the
        // right side of Best.
        stage.best_or_finer = static_cast<std::uint8_t>(quality) >= static_cast<std::uint8_t>(StageQuality::Best);
        ctx.renderer.set_quality(quality);
        ctx.needs_render = true;
    });
}

StageQuality Player::quality() {
    StageQuality out = StageQuality::High;
    mutate_with_update_context([&](UpdateContext& ctx) { out = ctx.root.stage_settings.quality; });
    return out;
}

void Player::set_letterbox(Letterbox letterbox) {
    // Takes effect at the next matrix rebuild.
    mutate_with_update_context([&](UpdateContext& ctx) { ctx.root.stage_settings.letterbox = letterbox; });
}

void Player::set_fullscreen(bool on) {
    mutate_with_update_context([&](UpdateContext& ctx) {
        StageSettings& stage = ctx.root.stage_settings;
        const StageDisplayState wanted = on ? StageDisplayState::FullScreen : StageDisplayState::Normal;
        // Asking for fullscreen while in FullScreenInteractive leaves that state as it is, since
        // is_fullscreen() counts both. Turning it off leads from either one to Normal. The
        // allow_fullscreen flag gates both directions.
        if (stage.display_state == wanted || (on && stage.is_fullscreen()) || !stage.allow_fullscreen) return;
        if (!ctx.ui.set_fullscreen(on)) return;  // the host said no: nothing changes
        change_display_state(ctx, wanted);
    });
}

bool Player::is_fullscreen() {
    bool out = false;
    mutate_with_update_context([&](UpdateContext& ctx) { out = ctx.root.stage_settings.is_fullscreen(); });
    return out;
}

void Player::set_default_font(DefaultFont kind, std::vector<std::string> names) {
    // The lambda holds names by reference, so the move empties the parameter itself; the lambda
    // must not run twice.
    mutate_with_update_context([&](UpdateContext& ctx) { ctx.root.default_fonts.set(kind, std::move(names)); });
}

}  // namespace pennon_core
