/*
 * Outlines the parts of a text field's layout by walking from the whole text down to lines, boxes
 * and characters, testing one of the field's flags at each level. Each outline passes through one
 * helper, which turns a rectangle in layout twips into the matrix of a line rectangle and adds it
 * to the context's command list. The top matrix of the transform stack is read once and the stack
 * itself is left untouched.
 */
#include "core/render_display/layout_debug_boxes.hpp"

#include <algorithm>
#include <cmath>

#include "core/render_display/render_context.hpp"
#include "core/text/edit_text.hpp"
#include "swf/value_types.hpp"

namespace pennon_render_display {

namespace {

using pennon_render::Matrix;
using pennon_text::LayoutDebugBox;

// One colour per kind of part, so overlapping outlines stay apart.
constexpr swf::Color kTextOutline{255, 0, 0, 255};
constexpr swf::Color kLineOutline{0, 160, 0, 255};
constexpr swf::Color kBoxOutline{0, 0, 255, 255};
constexpr swf::Color kCharacterOutline{255, 0, 255, 255};

// NaN is caught first because clamp would let it through, and casting NaN or a value outside the
// int32 range to an integer is undefined.
std::int32_t debug_box_twips(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<std::int32_t>(std::clamp(std::round(v), -2147483648.0, 2147483647.0));
}

// The rectangle x0..x1, y0..y1 of layout twips outlined under `m`.
void outline_layout_rect(RenderContext& ctx, const Matrix& m, swf::Color color, double x0, double y0, double x1,
                         double y1) {
    // Only the size is divided down to pixels; the translation below stays in twips. At 20 twips
    // to the pixel, a rectangle 400 twips wide gives w = 20.
    const double w = (x1 - x0) / swf::Twips::kTwipsPerPixel, h = (y1 - y0) / swf::Twips::kTwipsPerPixel;
    Matrix r;
    r.a = m.a * static_cast<float>(w);
    r.b = m.b * static_cast<float>(w);
    r.c = m.c * static_cast<float>(h);
    r.d = m.d * static_cast<float>(h);
    r.tx = swf::Twips{debug_box_twips(m.a * x0 + m.c * y0 + m.tx.get())};
    r.ty = swf::Twips{debug_box_twips(m.b * x0 + m.d * y0 + m.ty.get())};
    ctx.commands.draw_line_rect(color, r);
}

void outline_layout_rect(RenderContext& ctx, const Matrix& m, swf::Color color, const pennon_text::LayoutRect& r) {
    outline_layout_rect(ctx, m, color, r.x_min, r.y_min, r.x_max, r.y_max);
}

}  // namespace

void draw_layout_debug_boxes(const pennon_text::EditTextData& e, RenderContext& ctx) {
    const Matrix m = ctx.transform_stack.transform().matrix;
    const auto flags = e.layout_debug_boxes;
    const auto& layout = e.layout();
    if (flags & LayoutDebugBox::TEXT) outline_layout_rect(ctx, m, kTextOutline, layout.bounds);
    for (const auto& line : layout.lines) {
        if (flags & LayoutDebugBox::LINE) outline_layout_rect(ctx, m, kLineOutline, line.bounds);
        for (const auto& box : line.boxes) {
            if (flags & LayoutDebugBox::BOX) outline_layout_rect(ctx, m, kBoxOutline, box.bounds);
            if (!(flags & LayoutDebugBox::CHARACTER) || !box.text()) continue;
            // A character without x bounds is skipped. The line supplies only the horizontal
            // extent, so the height comes from the box.
            for (std::size_t i = box.start(); i < box.end(); ++i)
                if (const auto x = line.char_x_bounds(i))
                    outline_layout_rect(ctx, m, kCharacterOutline, x->first, box.bounds.y_min, x->second,
                                        box.bounds.y_max);
        }
    }
}

}  // namespace pennon_render_display
