#pragma once
// The stage: the root of the display list. Its settings and view (scale mode,
// alignment, display state, the matrices that fit the movie into the
// viewport) live in the player's root (core/stage/stage_settings.hpp), where the
// host's operations reach them; the stage display object (StageRecord) keeps
// its children, its script objects and what scripts set on it. Here: what
// scripts change of the stage, and what they hear of its size and display
// state.
#include <optional>
#include <string>

#include "core/display/ops.hpp"
#include "core/stage/stage_settings.hpp"
#include "wstr/common.hpp"

namespace pennon_display {

using pennon_core::StageAlign;
using pennon_core::StageDisplayState;
using pennon_core::StageScaleMode;

// stage.align from a script: the letters T, B, L and R in either case; every
// other character is ignored, so a string without them centres.
StageAlign stage_align_from_script(pennon_wstr::WStr text);
// The letters of the set flags in the order T, B, L, R.
std::string stage_align_text(StageAlign align);

// Script setters: nothing changes while the setting is forced (false);
// otherwise the new value takes effect through the matrix rebuild.
bool set_stage_align(UpdateContext& ctx, StageAlign align);
bool set_stage_scale_mode(UpdateContext& ctx, StageScaleMode mode);

// Centre (250, 250) pixels, 55 degrees.
PerspectiveProjection default_stage_projection();
// None stores the default. A changed projection invalidates the cached
// bitmaps of the ancestors (the stage has none).
void set_stage_perspective_projection(const DisplayObject& stage, std::optional<PerspectiveProjection> projection);

// The stage's AS3 object and its four Stage3D objects, made once.
void make_stage_avm2_object(UpdateContext& ctx);

// Told to the root movie's scripts: a NoScale stage that changed size
// ("resize" to the AS3 stage, else "onResize" to the AVM1 Stage listeners),
// and a change of the display state ("fullScreen" / "onFullScreen").
void notify_stage_resized(UpdateContext& ctx);
void fire_stage_fullscreen_event(UpdateContext& ctx);

// The parts of a new stage that do not depend on the movie: its projection,
// and its AS3 object when the AS3 machine is set up already.
void set_up_stage(UpdateContext& ctx, const DisplayObject& stage);

}  // namespace pennon_display
