#include "core/debug_ui/avm1_handle.hpp"

#include "core/avm1/object_data.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"

namespace pennon_debug_ui {

pennon_core::AVM1ObjectHandle make_avm1_handle(pennon_core::UpdateContext& ctx, pennon_core::avm1::Object object) {
    return pennon_core::AVM1ObjectHandle::make(ctx.mc, ctx.root.dynamic_roots, object.ptr());
}

pennon_core::avm1::Object fetch_avm1_object(pennon_core::UpdateContext& ctx,
                                            const pennon_core::AVM1ObjectHandle& handle) {
    return pennon_core::avm1::Object(handle.fetch(ctx.root.dynamic_roots));
}

}  // namespace pennon_debug_ui
