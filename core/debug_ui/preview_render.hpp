#pragma once
// The Preview tab's snapshot: the object drawn through the player's renderer
// into a bitmap of its own at the chosen scale and quality; and the snapshot
// as a PNG file for the host to save.
#include <string>
#include <vector>

#include "core/debug/debug_message.hpp"
#include "core/debug/display_object_window_state.hpp"
#include "core/display/display_object.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_debug_ui {

// Replaces the window's snapshot; a refused bitmap, an object without
// bounds or a failed drawing leave none (a refusal with one error line).
void render_preview(pennon_core::DisplayObjectWindow& window, const pennon_display::DisplayObject& object,
                    pennon_core::UpdateContext& ctx);
// "do-preview-0x…": the snapshot's texture, named by the object's address.
std::string preview_texture_name(const pennon_display::DisplayObject& object);
// Pushes SaveToFile with "0x….png" and the snapshot in straight alpha; an
// encoding failure is logged and nothing is pushed.
void save_preview_as_png(const pennon_core::RenderedPreview& preview, const pennon_display::DisplayObject& object,
                         std::vector<pennon_core::Message>& messages);

}  // namespace pennon_debug_ui
