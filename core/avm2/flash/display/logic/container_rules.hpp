#pragma once
// The child operations scripts run on a container: the checks made before a
// change with their errors, the AS3 indices, and the order of visits. A
// receiver that is not a container answers as a container without children.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/avm2/flash/display/logic/api_error.hpp"
#include "core/avm2/flash/display/logic/units.hpp"
#include "core/display/ops.hpp"

namespace pennon_core::avm2::flash::display {

using pennon_core::UpdateContext;
using pennon_display::DisplayObject;
using MaybeObject = std::optional<DisplayObject>;

// The checks before adding or moving a child, in order: the stage (#3783),
// AVM1 content under a root of SWF 10 or later (#2180), the container itself
// (#2024) or one of its ancestors (#2150), an index past the end (#2006).
ApiResult<void> validate_add_operation(UpdateContext& ctx, const DisplayObject& container, const DisplayObject& child,
                                       std::uint32_t index);

std::int32_t num_children(const DisplayObject& receiver);
// Null for a receiver that is not a container; the child otherwise.
ApiResult<MaybeObject> add_child(UpdateContext& ctx, const DisplayObject& receiver, MaybeObject child);
ApiResult<MaybeObject> add_child_at(UpdateContext& ctx, const DisplayObject& receiver, MaybeObject child,
                                    std::int32_t index);
ApiResult<bool> contains(const DisplayObject& receiver, MaybeObject child);
ApiResult<MaybeObject> get_child_at(const DisplayObject& receiver, std::int32_t index);
MaybeObject get_child_by_name(const DisplayObject& receiver, pennon_wstr::WStr name);
ApiResult<std::int32_t> get_child_index(const DisplayObject& receiver, MaybeObject child);
ApiResult<DisplayObject> remove_child(UpdateContext& ctx, const DisplayObject& receiver, MaybeObject child);
ApiResult<MaybeObject> remove_child_at(UpdateContext& ctx, const DisplayObject& receiver, std::int32_t index);
inline constexpr std::int32_t kRemoveToEnd = 2147483647;
ApiResult<void> remove_children(UpdateContext& ctx, const DisplayObject& receiver, std::int32_t begin,
                                std::int32_t end);
ApiResult<void> set_child_index(UpdateContext& ctx, const DisplayObject& receiver, MaybeObject child,
                                std::int32_t index);
ApiResult<void> swap_children(UpdateContext& ctx, const DisplayObject& receiver, MaybeObject first, MaybeObject second);
ApiResult<void> swap_children_at(UpdateContext& ctx, const DisplayObject& receiver, std::int32_t a, std::int32_t b);
// Stops every movie clip of the receiver's subtree, entering containers only.
void stop_all_movie_clips(UpdateContext& ctx, const DisplayObject& receiver);
// The objects under a stage point below the receiver, parent first and
// siblings bottom to top; the caller keeps those with script objects.
// A null point fails with #2007.
ApiResult<std::vector<DisplayObject>> objects_under_point(UpdateContext& ctx, const DisplayObject& receiver,
                                                          const std::optional<PixelPoint>& stage_point);

// tabChildren: the container's flag in an ActionScript 3 container, else
// the AVM1 property of a clip (true for the other kinds). None for a
// receiver that is not a container.
std::optional<bool> tab_children(UpdateContext& ctx, const DisplayObject& receiver);
void set_tab_children(UpdateContext& ctx, const DisplayObject& receiver, bool value);
bool mouse_children(const DisplayObject& receiver);
void set_mouse_children(UpdateContext& ctx, const DisplayObject& receiver, bool value);

}  // namespace pennon_core::avm2::flash::display
