#pragma once
// InteractiveObject, Sprite and Bitmap settings as scripts give them: the
// tab index's range, the focus rectangle's three states, the drag
// constraint in twips, the pixel-snapping names.
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/avm2/flash/display/logic/api_error.hpp"
#include "core/avm2/flash/display/logic/units.hpp"
#include "core/display/ops.hpp"

namespace pennon_core::avm2::flash::display {

using pennon_display::DisplayObject;

// −1 clears the index; below −1 fails with #2027; nothing for other kinds.
ApiResult<void> set_tab_index(const DisplayObject& o, std::int32_t value);
// −1 when unset; none for a receiver that is not interactive.
std::optional<std::int32_t> tab_index(const DisplayObject& o);

// focusRect: true, false or unset (null); other values store false.
enum class FocusRectValue : std::uint8_t { False, True, Null, Other };
void set_focus_rect(const DisplayObject& o, FocusRectValue v);
// None when unset (or not interactive).
std::optional<bool> focus_rect(const DisplayObject& o);

// startDrag's bounds: x, y, x + width, y + height each to twips (cut toward
// zero), then put in order; the empty rectangle without bounds.
Rect drag_constraint(const std::optional<PixelRect>& bounds) noexcept;

// "always" 0, "auto" 1, "never" 2, matched exactly.
std::optional<std::uint8_t> pixel_snapping_from_name(pennon_wstr::WStr text) noexcept;
std::string_view pixel_snapping_name(std::uint8_t code) noexcept;

}  // namespace pennon_core::avm2::flash::display
