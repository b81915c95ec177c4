#pragma once
// The stage's view changes that scripts hear of, inside an update.
#include <cstdint>

namespace pennon_core {

struct UpdateContext;
enum class StageDisplayState : std::uint8_t;

// Recomputes the stage's size and matrices for the renderer's viewport; a
// NoScale stage whose size changed tells the root's scripts ("onResize" to
// the AVM1 Stage listeners; the AS3 stage's "resize" arrives with its object).
void build_stage_matrices(UpdateContext& ctx);
// Tells the root's scripts that the display state changed ("onFullScreen").
void fire_fullscreen_event(UpdateContext& ctx);
// The display state the host has agreed to, told to scripts at once: they
// read the stage at its size before the change; the window's new size comes
// later as a resize.
void change_display_state(UpdateContext& ctx, StageDisplayState state);

}  // namespace pennon_core
