#pragma once
// The "Display Object Picker": while picking, every frame finds the objects
// whose debug bounds hold the point under the pointer and lists them as a
// tree; a click anywhere ends picking and keeps the last results.
#include <vector>

#include "core/debug/debug_message.hpp"
#include "core/debug/display_object_search_state.hpp"
#include "core/display/display_object.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_debug_ui {

// Before the picker is drawn: clears the hovered object, and while picking
// rebuilds the results under the pointer. `movie_offset` in physical pixels.
void picking_step(pennon_core::DisplayObjectSearchWindow& picker, pennon_core::UpdateContext& ctx, double movie_offset);
// The objects under a stage point (twips) at and below `object`, appended to `out`.
void create_result_tree(pennon_core::DisplayObjectSearchWindow& picker, pennon_core::UpdateContext& ctx,
                        pennon_display::Point point, const pennon_display::DisplayObject& object,
                        std::vector<pennon_core::DisplayObjectTree>& out);
// The window's body: the options, the search button or hint, the results.
void show_picker(pennon_core::DisplayObjectSearchWindow& picker, pennon_core::UpdateContext& ctx,
                 std::vector<pennon_core::Message>& messages);
// The pointer (GUI points) as a point on the stage in twips.
pennon_display::Point stage_point_of(const pennon_render::Matrix& view, float x, float y, float pixels_per_point,
                                     double movie_offset);

}  // namespace pennon_debug_ui
