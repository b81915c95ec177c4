#pragma once
// The display object window's body and its panels, one file each.
#include <vector>

#include "core/debug/debug_message.hpp"
#include "core/debug/display_object_window_state.hpp"
#include "core/display/display_object.hpp"
#include "wstr/common.hpp"

namespace pennon_core {
struct UpdateContext;
}
namespace pennon_render {
class OffscreenBackend;
}

namespace pennon_debug_ui {

using Messages = std::vector<pennon_core::Message>;

// The body: the tab row, then the chosen panel.
void show_display_object_window(pennon_core::DisplayObjectWindow& window, const pennon_display::DisplayObject& object,
                                pennon_core::UpdateContext& ctx, Messages& messages);

void show_position(pennon_core::DisplayObjectWindow& window, const pennon_display::DisplayObject& object,
                   pennon_core::UpdateContext& ctx, Messages& messages);
void show_matrix_properties(pennon_core::DisplayObjectWindow& window, const char* title,
                            const pennon_display::DisplayObject& object, const pennon_render::Matrix& matrix,
                            bool world);
void show_display(pennon_core::DisplayObjectWindow& window, const pennon_display::DisplayObject& object,
                  pennon_core::UpdateContext& ctx, Messages& messages);
void show_children(pennon_core::DisplayObjectWindow& window, const pennon_display::DisplayObject& object,
                   pennon_core::UpdateContext& ctx, Messages& messages);
void show_display_tree(pennon_core::DisplayObjectWindow& window, pennon_core::UpdateContext& ctx,
                       const pennon_display::DisplayObject& object, Messages& messages, pennon_wstr::WStr query);
void show_interactive(pennon_core::DisplayObjectWindow& window, const pennon_display::DisplayObject& object,
                      pennon_core::UpdateContext& ctx);
void show_stage(pennon_core::DisplayObjectWindow& window, pennon_core::UpdateContext& ctx, Messages& messages);
void show_avm2_button(pennon_core::DisplayObjectWindow& window, const pennon_display::DisplayObject& button,
                      pennon_core::UpdateContext& ctx, Messages& messages);
void show_bitmap(const pennon_display::DisplayObject& bitmap, pennon_render::OffscreenBackend& renderer);
void show_movieclip(pennon_core::DisplayObjectWindow& window, const pennon_display::DisplayObject& clip,
                    pennon_core::UpdateContext& ctx);
void show_edit_text(pennon_core::DisplayObjectWindow& window, const pennon_display::DisplayObject& object,
                    pennon_core::UpdateContext& ctx, Messages& messages);
void show_preview(pennon_core::DisplayObjectWindow& window, const pennon_display::DisplayObject& object,
                  pennon_core::UpdateContext& ctx, Messages& messages);

// The seed under which the Children tab's tree rows keep their open state:
// a row's id is the seed hashed with the object's record address.
inline constexpr unsigned kTreeSeed = 0x7e3d0b1cu;

}  // namespace pennon_debug_ui
