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
// The display state the host has agreed to, told to scripts now, or once the
// host's viewport has its new size (at most a few frames later) where the
// host resizes for it, so that handlers read the stage's new size. A change
// still waiting is told first.
void change_display_state(UpdateContext& ctx, StageDisplayState state);
// The waiting event, once the viewport changed or the frames ran out.
void fire_waiting_fullscreen_event(UpdateContext& ctx, bool viewport_changed);

}  // namespace pennon_core
