#pragma once
// The outlines a text field's layout-debug flags ask for, drawn over its
// text: the whole text's bounds, each line's, each box's and each character's.
namespace pennon_text {
class EditTextData;
}

namespace pennon_render_display {

struct RenderContext;

// Under the context's top transform, which maps the field's layout space.
void draw_layout_debug_boxes(const pennon_text::EditTextData& e, RenderContext& ctx);

}  // namespace pennon_render_display
