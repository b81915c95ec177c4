#pragma once
// The stage's view changes that scripts hear of, inside an update.
namespace pennon_core {

struct UpdateContext;

// Recomputes the stage's size and matrices for the renderer's viewport; a
// NoScale stage whose size changed tells the root's scripts ("onResize" to
// the AVM1 Stage listeners; the AS3 stage's "resize" arrives with its object).
void build_stage_matrices(UpdateContext& ctx);
// Tells the root's scripts that the display state changed ("onFullScreen").
void fire_fullscreen_event(UpdateContext& ctx);

}  // namespace pennon_core
