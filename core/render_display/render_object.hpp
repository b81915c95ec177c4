#pragma once
// Drawing display objects into a render context: one object with its subtree,
// an object's own content by kind, and a container's children with their
// clip-depth masks.
#include <vector>

#include "core/render_display/render_context.hpp"
#include "core/render_display/render_options.hpp"

namespace pennon_display {
class DisplayObject;
}
namespace pennon_render {
struct NineSlice;
}

namespace pennon_render_display {

// Draws `o` and its subtree. Leaves the transform stack and the list's mask
// counters as it found them.
void render_with_options(const pennon_display::DisplayObject& o, RenderContext& ctx, RenderOptions options);
// The pipeline every kind but Video passes through.
void render_base(const pennon_display::DisplayObject& o, RenderContext& ctx, RenderOptions options);
// The object's own content under the transform already pushed.
void render_self(const pennon_display::DisplayObject& o, RenderContext& ctx);
// A container's children, back to front, with their clip-depth masks.
void render_children_with(const pennon_display::DisplayObject& container, RenderContext& ctx);
// The same under a clip's nine-slice scaling (none: as render_children_with);
// `parent` is the children's parent matrix relative to the sliced object.
void render_children_sliced(const pennon_display::DisplayObject& container, RenderContext& ctx,
                            const pennon_render::NineSlice* slice, const pennon_render::Matrix& parent = {});
// A child of `list`, or of a normal-blend container below it, blends as Alpha or Erase.
bool cut_by_alpha(const std::vector<pennon_display::DisplayObject>& list);
// An ActionScript 3 clip in the subtree has a frame script for its frame not queued yet.
bool owes_frame_script(const pennon_display::DisplayObject& o);
// Clears the cache-invalidation marks below a skipped object.
void clear_invalidation_below(const pennon_display::DisplayObject& o);

}  // namespace pennon_render_display
