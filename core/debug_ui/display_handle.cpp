/*
 * Converts between a display object and a handle that can be kept outside the collected heap. The
 * handle is made from the object's gc pointer, and fetching rebuilds the wrapper from the base it
 * yields, through the same root set.
 */
#include "core/debug_ui/display_handle.hpp"

#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"

namespace pennon_debug_ui {

pennon_core::DisplayObjectHandle make_display_handle(pennon_core::UpdateContext& ctx,
                                                     const pennon_display::DisplayObject& object) {
    return pennon_core::DisplayObjectHandle::make(ctx.mc, ctx.root.dynamic_roots, object.gc());
}

pennon_display::DisplayObject fetch_display_object(pennon_core::UpdateContext& ctx,
                                                   const pennon_core::DisplayObjectHandle& handle) {
    return pennon_display::DisplayObject::from_base(handle.fetch(ctx.root.dynamic_roots));
}

}  // namespace pennon_debug_ui
