/*
 * Turns a glyph under the top transform into a bitmap command that samples a page of the glyph
 * atlas. draw_fitted_glyph reduces the transform to a key, asks the glyph's own store for a raster
 * and places it on whole pixels, while draw_atlas_glyph places a ready raster through the
 * transform stack. Both record commands only, so finish_text_drawing has to run after the text is
 * recorded and before those commands are drawn.
 */
#include "core/render_display/glyph_draw.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/font/atlas.hpp"
#include "core/font/fitted.hpp"
#include "core/font/glyph.hpp"
#include "core/library/library.hpp"
#include "core/render_display/render_context.hpp"
#include "render/bitmap_atlas.hpp"
#include "swf/value_types.hpp"

namespace pennon_render_display {
namespace {

using pennon_font::FittedAnswer;

std::uint32_t key_scale(double v) {
    const double r = std::round(v * 1048576.0);
    if (!(r > 0)) return 0;
    return r >= 4294967295.0 ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(r);
}

// Floors rather than truncates, so -5 twips lies in pixel -1, not 0.
std::int64_t floor_div20(double t) { return static_cast<std::int64_t>(std::floor(t / swf::Twips::kTwipsPerPixel)); }

// The luminance of white under the colour transform is above one half.
bool is_light(const swf::ColorTransform& c) {
    // White is 1 in each channel, so the result is the multiplier plus the offset: a multiplier of
    // 256 with an offset of -255 gives 0.
    auto channel = [](swf::Fixed8 mul, std::int16_t add) {
        return std::clamp(mul.get() / 256.0 + add / 255.0, 0.0, 1.0);
    };
    const double r = channel(c.r_multiply, c.r_add), g = channel(c.g_multiply, c.g_add),
                 b = channel(c.b_multiply, c.b_add);
    return 0.2126 * r + 0.7152 * g + 0.0722 * b > 0.5;
}

std::int32_t sat_i32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

bool draw_fitted_glyph(const pennon_font::Glyph& glyph, float font_scale, GlyphFit fit, RenderContext& ctx) {
    if (fit.mode == GlyphFit::Mode::None || !ctx.font_atlas) return false;
    auto* outline = glyph.swf_shape();
    // While a mask is being recorded the glyph is left to be drawn as a shape.
    if (!outline || ctx.commands.maskers_in_progress() != 0 || !pennon_font::fitted_text_enabled()) return false;
    const pennon_render::Transform& top = ctx.transform_stack.transform();
    pennon_render::Matrix m = top.matrix;
    const auto drawn = ctx.renderer.drawn_scale();
    if (drawn) {
        // a, c and tx make up the x output and b, d and ty the y output, so each group takes its
        // own factor. The fit then works in the pixels really drawn.
        const auto [sx, sy] = *drawn;
        m.a *= sx;
        m.c *= sx;
        m.b *= sy;
        m.d *= sy;
        m.tx = swf::Twips{sat_i32(std::llround(double(m.tx.get()) * sx))};
        m.ty = swf::Twips{sat_i32(std::llround(double(m.ty.get()) * sy))};
    }
    // Mirrored, turned or skewed text goes back to shapes; the form of the test also turns away
    // NaN scales.
    if (!(m.a > 0 && m.d > 0 && m.b == 0 && m.c == 0)) return false;
    const double px = double(std::max(m.a, m.d)) * font_scale / swf::Twips::kTwipsPerPixel;
    if (!std::isfinite(px) || !(px > 0) || px > 96) return false;

    pennon_font::FittedKey key;
    key.scale_x = key_scale(m.a);
    key.scale_y = key_scale(m.d);
    const double tx = m.tx.get(), ty = m.ty.get();
    std::int64_t x_px = 0, y_px = 0;
    if (fit.mode == GlyphFit::Mode::SmallText) {
        // A position 0.4 pixel past a pixel edge moves to the next pixel.
        x_px = floor_div20(tx + 12);
        y_px = floor_div20(ty + 12);
        key.grid_fit = fit.param == 1 ? 252 : fit.param == 2 ? 253 : 255;
    } else {
        y_px = static_cast<std::int64_t>(std::round(ty / swf::Twips::kTwipsPerPixel));
        // Splits the position into a whole pixel and a quarter phase. For tx = 27 twips, (1.35 +
        // 0.5) * 4 = 7.4 rounds to 7, which is pixel 1 and phase 3. The division below rounds down
        // for negative values too, so the phase stays from 0 to 3: tx = -27 gives q = -3, pixel -1
        // and phase 1.
        const auto q = static_cast<std::int64_t>(std::round((tx / swf::Twips::kTwipsPerPixel + 0.5) * 4));
        x_px = q >= 0 ? q / 4 : -((-q + 3) / 4);
        key.phase = static_cast<std::uint8_t>(q - 4 * x_px);
        key.grid_fit = fit.param;
        key.light = is_light(top.color_transform);
    }
    ctx.font_atlas->text_drawn = true;
    const FittedAnswer answer = glyph.fitted.get(key, ctx.render_number, *ctx.font_atlas, font_scale,
                                                 [&]() -> std::optional<pennon_font::fitted::Outline> {
                                                     auto made = outline->shape_and_hull(glyph.bounds);
                                                     if (!made.shape) return std::nullopt;
                                                     return pennon_font::fitted::glyph_outline(*made.shape);
                                                 });
    // Nothing to draw counts as handled; false would make the caller draw the shape.
    if (answer.kind == FittedAnswer::Kind::Nothing) return true;
    if (answer.kind != FittedAnswer::Kind::Raster) return false;
    auto handle = pennon_font::FontAtlas::page_handle(*answer.glyph->atlas, ctx.renderer);
    if (!handle) return false;
    pennon_render::Transform t;
    t.color_transform = top.color_transform;
    t.perspective_projection = top.perspective_projection;
    t.tz = top.tz;
    t.matrix.tx = swf::Twips{sat_i32(x_px * swf::Twips::kTwipsPerPixel + answer.glyph->tx)};
    t.matrix.ty = swf::Twips{sat_i32(y_px * swf::Twips::kTwipsPerPixel + answer.glyph->ty)};
    // The position was worked out in scaled pixels, so the renderer's scale is taken out again
    // before the command is recorded.
    if (drawn) t.matrix = pennon_font::fitted::unscaled(t.matrix, drawn->first, drawn->second);
    ctx.commands.render_bitmap(std::move(*handle), t, false, pennon_render::PixelSnapping::Never,
                               answer.glyph->atlas_region);
    return true;
}

// Pushes the raster's offset so that it is combined with the top transform. Both early returns
// come before the push, which keeps the stack balanced.
void draw_atlas_glyph(const pennon_font::FontAtlasGlyphData& glyph, RenderContext& ctx) {
    if (!glyph.atlas) return;
    auto handle = pennon_font::FontAtlas::synced_page_handle(*glyph.atlas, ctx.renderer);
    if (!handle) return;
    pennon_render::Transform at;
    at.matrix.tx = swf::Twips{glyph.tx};
    at.matrix.ty = swf::Twips{glyph.ty};
    ctx.transform_stack.push(at);
    ctx.commands.render_bitmap(std::move(*handle), ctx.transform_stack.transform(), true,
                               pennon_render::PixelSnapping::Auto, glyph.atlas_region);
    ctx.transform_stack.pop();
}

void finish_text_drawing(RenderContext& ctx) {
    // With a library the whole text atlas is finished through it; the context's own atlas is
    // synced only when there is no library.
    if (ctx.library) ctx.library->finish_text_atlas(ctx.render_number, ctx.renderer);
    else if (ctx.font_atlas) ctx.font_atlas->sync(ctx.renderer);
}

}  // namespace pennon_render_display
