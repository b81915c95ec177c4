#pragma once
// A Bitmap display object's content: its BitmapData drawn whole under the
// transform already pushed.
#include "core/render_display/render_context.hpp"

namespace pennon_display {
class DisplayObject;
}

namespace pennon_render_display {

void render_bitmap_object(const pennon_display::DisplayObject& bitmap, RenderContext& ctx);

}  // namespace pennon_render_display
