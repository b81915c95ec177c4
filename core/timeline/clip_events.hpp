#pragma once
// How a movie clip answers a clip event: button-mode clips jump to their
// "_up"/"_over"/"_down" frames, then AVM1 clips queue their PlaceObject
// handlers and their event method.
#include "core/display/clip_event.hpp"
#include "core/timeline/movie_clip.hpp"

namespace pennon_timeline {

// Handled only when a key-press handler for the event's key was queued.
bool clip_event_dispatch(UpdateContext& ctx, const DisplayObject& clip, const pennon_display::ClipEvent& event);
// Sends a timeline event to the clip alone (no propagation) through the
// display list's per-kind delivery.
void send_clip_event(UpdateContext& ctx, const DisplayObject& clip, pennon_display::ClipEventKind kind);
}  // namespace pennon_timeline
