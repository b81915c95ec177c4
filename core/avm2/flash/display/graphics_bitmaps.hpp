#pragma once
// Bitmap fills of the Graphics members: the BitmapData's texture and size,
// taken while the arguments are read, and the fill that names it, made once
// the drawing is in hand (the fill's id is the bitmap's place in the
// drawing's own list).
#include <optional>

#include "core/avm2/context.hpp"
#include "core/avm2/object.hpp"
#include "core/display/drawing.hpp"
#include "render/matrix.hpp"
#include "swf/types/shape.hpp"

namespace pennon_avm2_flash {

struct PendingBitmapFill {
    pennon_display::BitmapInfo bitmap;
    std::optional<pennon_render::Matrix> matrix;
    bool repeat = true;
    bool smooth = false;
};

// None when the object is no live BitmapData or the renderer can't make a
// texture of it.
std::optional<PendingBitmapFill> pending_bitmap_fill(pennon_core::avm2::Context& cx,
                                                     pennon_core::avm2::Object bitmap_data,
                                                     std::optional<pennon_render::Matrix> matrix, bool repeat,
                                                     bool smooth);

// Appends the bitmap to the drawing's list and gives the fill naming it;
// none once the list has no id left.
std::optional<swf::types::FillStyle> place_bitmap_fill(pennon_display::Drawing& drawing, const PendingBitmapFill& fill);

}  // namespace pennon_avm2_flash
