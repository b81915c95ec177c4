#pragma once
// Display object handles made and fetched with the player's dynamic roots.
#include "core/debug/debug_handle.hpp"
#include "core/display/display_object.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_debug_ui {

pennon_core::DisplayObjectHandle make_display_handle(pennon_core::UpdateContext& ctx,
                                                     const pennon_display::DisplayObject& object);
pennon_display::DisplayObject fetch_display_object(pennon_core::UpdateContext& ctx,
                                                   const pennon_core::DisplayObjectHandle& handle);

}  // namespace pennon_debug_ui
