#pragma once
// Static text drawn glyph by glyph as the shapes of its fonts.
namespace pennon_display {
class DisplayObject;
}

namespace pennon_render_display {

struct RenderContext;

void render_static_text(const pennon_display::DisplayObject& o, RenderContext& ctx);

}  // namespace pennon_render_display
