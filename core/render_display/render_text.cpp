/*
 * Draws static text by turning each glyph's outline into a shape registered with the renderer,
 * kept on the glyph for reuse. The records are walked in order because font, colour, position and
 * height carry over from one to the next. The text's own matrix stays on the context's transform
 * stack for the whole walk, and each glyph's transform goes on top of it for one draw.
 */
#include "core/render_display/render_text.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/display/kinds.hpp"
#include "core/font/font.hpp"
#include "core/library/library.hpp"
#include "core/render_display/glyph_draw.hpp"
#include "core/render_display/mask_scroll.hpp"
#include "core/render_display/render_context.hpp"
#include "render/shape_distill.hpp"

namespace pennon_render_display {
namespace {

// Null covers each miss: no library, none for the movie, an unknown id, or an id of another kind
// of character. The pointer is borrowed, not owned.
const pennon_font::Font* font_by_id(RenderContext& ctx, const pennon_display::DisplayObject& o, std::uint16_t id) {
    if (!ctx.library) return nullptr;
    auto library = ctx.library->library_for_movie(o.base().movie);
    if (!library) return nullptr;
    const auto* c = (*library)->character_by_id(id);
    const auto* f = c ? std::get_if<pennon_display::character::Font>(c) : nullptr;
    return f ? f->font.get() : nullptr;
}

// round(channel * 256 / 255) in 8.8.
swf::Fixed8 multiplier(std::uint8_t channel) {
    // 255 must give exactly 256, which is 1.0, or full-strength colours would come out slightly
    // dimmed; 128 gives about 128.5, rounded to 129.
    return swf::Fixed8::from_bits(static_cast<std::int16_t>(std::lround(channel * 256.0 / 255.0)));
}

// Adds in 64 bits and clamps, since a signed 32-bit overflow is undefined.
std::int32_t advanced(std::int32_t x, std::int32_t advance) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        std::int64_t{x} + advance, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

pennon_render::ShapeHandle static_glyph_handle(const pennon_font::Glyph& glyph, RenderContext& ctx) {
    // A handle belongs to the renderer that made it, so the owner is compared too.
    if (glyph.render_handle && glyph.render_owner == &ctx.renderer && !glyph.render_handle->needs_remaking())
        return glyph.render_handle;
    auto* outline = glyph.swf_shape();
    if (!outline) return nullptr;
    auto made = outline->shape_and_hull(glyph.bounds);
    // Null isn't kept on the glyph, so an empty outline is tried again at each call.
    if (!made.shape || made.shape->shape.empty()) return nullptr;
    pennon_render::NullBitmapSource no_bitmaps;
    auto handle = ctx.renderer.register_shape(pennon_render::DistilledShape::from(*made.shape), no_bitmaps);
    glyph.render_handle = handle;
    glyph.render_owner = &ctx.renderer;
    return handle;
}

void render_static_text(const pennon_display::DisplayObject& o, RenderContext& ctx) {
    if (leaf_is_off_screen(o, ctx)) return;
    const auto& record_of_text = *o.as<pennon_display::StaticTextRecord>();
    const auto& shared = *record_of_text.shared;
    // Text named by CSMTextSettings may be drawn fitted.
    GlyphFit fit;
    if (record_of_text.grid_fit) fit = {GlyphFit::Mode::Advanced, *record_of_text.grid_fit};
    ctx.transform_stack.push(pennon_render::Transform{shared.text_matrix, swf::ColorTransform::identity(), {}, 0.0});
    std::uint16_t font_id = 0;
    std::int32_t x = 0, y = 0, height = 0;
    swf::Color color{0, 0, 0, 255};
    // Empty, so the first record looks its font up even if the id is still 0; a failed lookup is
    // remembered too.
    std::optional<std::uint16_t> looked_up;
    const pennon_font::Font* font = nullptr;
    for (const auto& record : shared.records) {
        if (record.font_id) font_id = *record.font_id;
        if (record.color) color = *record.color;
        if (record.x_offset) x = record.x_offset->get();
        if (record.y_offset) y = record.y_offset->get();
        if (record.height) height = record.height->get();
        if (looked_up != font_id) {
            font = font_by_id(ctx, o, font_id);
            looked_up = font_id;
        }
        if (!font || font->glyph_source() != pennon_font::GlyphSource::Memory) continue;
        const auto& glyphs = font->glyphs();
        // A height of 240 with a font scale of 1024 gives about 0.234.
        const float s = static_cast<float>(height) / font->scale();
        pennon_render::Transform t;
        t.matrix.a = s;
        t.matrix.d = s;
        t.color_transform.r_multiply = multiplier(color.r);
        t.color_transform.g_multiply = multiplier(color.g);
        t.color_transform.b_multiply = multiplier(color.b);
        t.color_transform.a_multiply = multiplier(color.a);
        for (const auto& entry : record.glyphs) {
            // An index out of range loses its advance too, while a glyph without a shape still
            // moves x.
            if (entry.index >= glyphs.size()) continue;
            const auto& glyph = glyphs[entry.index];
            t.matrix.tx = swf::Twips{x};
            t.matrix.ty = swf::Twips{y};
            if (fit.mode == GlyphFit::Mode::None) {
                if (auto handle = static_glyph_handle(glyph, ctx)) {
                    ctx.transform_stack.push(t);
                    ctx.commands.render_shape(std::move(handle), ctx.transform_stack.transform());
                    ctx.transform_stack.pop();
                }
            } else {
                // draw_fitted_glyph is handed no transform, so the glyph's goes on the stack
                // first; if it returns false, the plain shape is drawn under the same one.
                ctx.transform_stack.push(t);
                if (!draw_fitted_glyph(glyph, font->scale(), fit, ctx))
                    if (auto handle = static_glyph_handle(glyph, ctx))
                        ctx.commands.render_shape(std::move(handle), ctx.transform_stack.transform());
                ctx.transform_stack.pop();
            }
            x = advanced(x, entry.advance);
        }
    }
    ctx.transform_stack.pop();
}

}  // namespace pennon_render_display
