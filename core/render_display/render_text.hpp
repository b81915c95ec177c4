#pragma once
// Static text and text fields drawn glyph by glyph as the shapes of their fonts.
#include "render/shape_handle.hpp"

namespace pennon_display {
class DisplayObject;
}
namespace pennon_font {
struct Glyph;
}
namespace pennon_text {
class EditTextData;
}

namespace pennon_render_display {

struct RenderContext;

void render_static_text(const pennon_display::DisplayObject& o, RenderContext& ctx);
// A text field: background, border, mask, selection and the glyphs of its layout.
void render_edit_text(const pennon_display::DisplayObject& o, RenderContext& ctx);
// The same for a field already found on screen, under the context's top transform.
void render_edit_text_data(pennon_text::EditTextData& e, RenderContext& ctx);
// An SWF glyph's shape registered with the context's renderer, made once.
pennon_render::ShapeHandle static_glyph_handle(const pennon_font::Glyph& glyph, RenderContext& ctx);

}  // namespace pennon_render_display
