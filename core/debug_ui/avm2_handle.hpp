#pragma once
// AVM2 object handles made and fetched with the player's dynamic roots.
#include "core/avm2/object.hpp"
#include "core/debug/debug_handle.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_debug_ui {

pennon_core::AVM2ObjectHandle make_avm2_handle(pennon_core::UpdateContext& ctx, pennon_core::avm2::Object object);
pennon_core::avm2::Object fetch_avm2_object(pennon_core::UpdateContext& ctx,
                                            const pennon_core::AVM2ObjectHandle& handle);

}  // namespace pennon_debug_ui
