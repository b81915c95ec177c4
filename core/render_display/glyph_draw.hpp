#pragma once
// One glyph drawn under the top transform: as its fitted raster from the
// glyph atlas when the transform is upright and small enough, else as its
// shape.
#include <cstdint>

namespace pennon_font {
struct Glyph;
struct FontAtlasGlyphData;
}  // namespace pennon_font

namespace pennon_render_display {

struct RenderContext;

struct GlyphFit {
    // Small text: origins snapped to whole pixels, sampled with 1, 2 or 4
    // samples per pixel. Advanced: quarter-pixel phases and grid fitting
    // (`param` 0 none, 1 pixel, 2 subpixel).
    enum class Mode : std::uint8_t { None, SmallText, Advanced };
    Mode mode = Mode::None;
    std::uint8_t param = 0;
};

// The glyph transform already pushed. True when the fitted path took the
// glyph (drawn, or nothing to draw at this size); false: draw its shape.
bool draw_fitted_glyph(const pennon_font::Glyph& glyph, float font_scale, GlyphFit fit, RenderContext& ctx);

// A raster glyph of the atlas under the top transform, its top-left pixel at
// the raster's offset from the glyph origin; nothing when its page has no texture.
void draw_atlas_glyph(const pennon_font::FontAtlasGlyphData& glyph, RenderContext& ctx);

// Pending rasters uploaded and a full atlas trimmed, after drawing that may
// have drawn text (the frame, an offscreen drawing).
void finish_text_drawing(RenderContext& ctx);

}  // namespace pennon_render_display
