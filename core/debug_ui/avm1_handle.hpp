#pragma once
// AVM1 object handles made and fetched with the player's dynamic roots.
#include "core/avm1/object.hpp"
#include "core/debug/debug_handle.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_debug_ui {

pennon_core::AVM1ObjectHandle make_avm1_handle(pennon_core::UpdateContext& ctx, pennon_core::avm1::Object object);
pennon_core::avm1::Object fetch_avm1_object(pennon_core::UpdateContext& ctx,
                                            const pennon_core::AVM1ObjectHandle& handle);

}  // namespace pennon_debug_ui
