/*
 * Splits an AVM2 object into its record, held through the player's dynamic roots, and its kind,
 * stored beside it. Fetching joins the two again, so code that tests the object's kind sees the
 * value it had when the handle was made.
 */
#include "core/debug_ui/avm2_handle.hpp"

#include "core/avm2/script_object.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"

namespace pennon_debug_ui {

pennon_core::AVM2ObjectHandle make_avm2_handle(pennon_core::UpdateContext& ctx, pennon_core::avm2::Object object) {
    return {
        pennon_core::DebugHandle<pennon_core::avm2::ScriptObjectData>::make(ctx.mc, ctx.root.dynamic_roots, object.ptr),
        object.kind};
}

pennon_core::avm2::Object fetch_avm2_object(pennon_core::UpdateContext& ctx,
                                            const pennon_core::AVM2ObjectHandle& handle) {
    return {handle.kind, handle.record.fetch(ctx.root.dynamic_roots)};
}

}  // namespace pennon_debug_ui
