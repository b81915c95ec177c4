#pragma once
// The render entry: the stage drawn into a fresh command list under its view
// matrix, then handed to the renderer with the background colour.
#include <optional>

#include "core/render_display/render_context.hpp"
#include "swf/value_types.hpp"

namespace pennon_display {
class DisplayObject;
}

namespace pennon_render_display {

// The command list of one frame of `stage`. With the stage's view bounds
// (stage twips) leaves are culled against the frame's cull view.
pennon_render::CommandList build_frame(const pennon_display::DisplayObject& stage, ShapeRegistry& shapes,
                                       std::optional<swf::Rectangle<swf::Twips>> view_bounds = std::nullopt);
// Builds the frame and submits it over `background`.
void render_frame(const pennon_display::DisplayObject& stage, ShapeRegistry& shapes, swf::Color background,
                  std::optional<swf::Rectangle<swf::Twips>> view_bounds = std::nullopt);

}  // namespace pennon_render_display
