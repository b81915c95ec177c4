#pragma once
// What happens to an AVM1 movie clip that leaves the display list or has its
// content replaced: the clip's own steps of the AVM1 unload (the display
// list's walk visits the children first), unloadMovie as a later task,
// clearing the script properties of a reused clip, marking the children
// gone, and the perspective projection whose default belongs to roots.
#include <optional>

#include "core/display/display_object.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_timeline {

// The clip's steps after its children's: text-field bindings, focus, its
// stream sound, for a root the sounds of its subtree, the Unload event
// unless one is pending. The display list's clip handler (installed with
// the other clip handlers).
void avm1_unload_clip(pennon_core::UpdateContext& ctx, const pennon_display::DisplayObject& clip);

// AVM1 unloadMovie: nothing changes now; a task the host runs after the
// current script unloads the clip in place and gives it an empty movie of
// its parent's version and URL, its script properties deleted.
void avm1_unload_movie(pennon_core::UpdateContext& ctx, const pennon_display::DisplayObject& clip);
// The task's body, inside its own update; the task runs the queued actions after it.
void run_unload_movie_task(pennon_core::UpdateContext& ctx, const pennon_display::DisplayObject& clip);

// Deletes every property of the clip's AVM1 object, hidden ones too.
void avm1_clear_properties(pennon_core::UpdateContext& ctx, const pennon_display::DisplayObject& clip);

// The children leave the display list: marked, and queued for the release
// of their bitmap caches while the stage tracks removals.
void note_children_left(pennon_core::UpdateContext& ctx, const pennon_display::DisplayObject& clip);

// An AVM1 movie's clip inside an ActionScript 3 movie gets its AVM1Movie
// object; without a parent it joins the orphans.
void set_avm1movie(pennon_core::UpdateContext& ctx, const pennon_display::DisplayObject& clip);

// None on a root installs the default (half its movie's stage, 55 degrees).
// A changed projection invalidates the ancestors' caches.
void set_perspective_projection(const pennon_display::DisplayObject& clip,
                                std::optional<pennon_display::PerspectiveProjection> projection);
pennon_display::PerspectiveProjection root_default_projection(const pennon_display::DisplayObject& clip);

}  // namespace pennon_timeline
