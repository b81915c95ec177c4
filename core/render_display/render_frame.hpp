#pragma once
// The render entry: the stage drawn into a fresh command list under its view
// matrix, then handed to the renderer with the background colour.
#include "core/render_display/render_context.hpp"
#include "swf/value_types.hpp"

namespace pennon_display {
class DisplayObject;
}

namespace pennon_render_display {

// The command list of one frame of `stage`.
pennon_render::CommandList build_frame(const pennon_display::DisplayObject& stage, ShapeRegistry& shapes);
// Builds the frame and submits it over `background`.
void render_frame(const pennon_display::DisplayObject& stage, ShapeRegistry& shapes, swf::Color background);

}  // namespace pennon_render_display
