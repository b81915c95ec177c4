// A device-font field (DejaVu Sans from its file) drawn by the CPU renderer:
// the font file's glyph paths become shapes; each glyph's ink box lies within
// a pixel of cairo drawing the same glyphs at the layout's pen positions.
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include <gtest/gtest.h>

#include "core/render_display/tests/cairo_pixels.hpp"
#include FT_FREETYPE_H

#include <algorithm>

#include "core/render_display/render_context.hpp"
#include "core/render_display/render_text.hpp"
#include "core/text/edit_text.hpp"
#include "core/text/tests/layout_fonts.hpp"
#include "render/software/backend/software_backend.hpp"

namespace device_text_draw_test {

namespace {

// The field is 7600 × 1600 twips, or 380 × 80 pixels, drawn 20 pixels in from the top left, which
// leaves 20 pixels on each side: 20 + 380 + 20 = 420 and 20 + 80 + 20 = 120.
constexpr int W = 420, H = 120;

using pennon_render_display::testing::Box;

Box ink(const std::vector<std::uint8_t>& rgba, int left, int right, int top, int bottom) {
    return pennon_render_display::testing::ink(rgba, W, H, left, right, top, bottom);
}

// Both pictures take their glyph positions from the same layout, so the test checks outlines,
// scale and placement, not the layout's own advances.
TEST(DeviceTextDrawing, FontFilePathsDrawWhereCairoDrawsThem) {
    pennon_text::testing::TestContext fonts;
    // The spaces give neighbouring glyphs some room. The text is ASCII, so a byte index is also
    // the character index used for the pen positions below.
    const std::string text = "H a m b u r g @ Q & W";
    swf::types::EditText tag;
    tag.bounds = {swf::Twips{0}, swf::Twips{7600}, swf::Twips{0}, swf::Twips{1600}};
    tag.flags = swf::types::EditTextFlag::HAS_FONT | swf::types::EditTextFlag::HAS_TEXT |
                swf::types::EditTextFlag::READ_ONLY | swf::types::EditTextFlag::HAS_TEXT_COLOR;
    // 560 twips are 28 pixels, the size given to cairo further down; the two must change together.
    tag.height = swf::Twips{560};
    tag.color = swf::Color{0, 0, 0, 255};
    tag.initial_text = swf::SwfStr::from_str(text);
    pennon_text::EditTextMovie movie;
    movie.font = &fonts.dejavu();
    auto field = pennon_text::EditTextData::from_swf_tag(fonts, tag, movie);
    // The placement below reads only the first line and its first box, so the text must not wrap.
    ASSERT_EQ(field.layout().lines.size(), 1u);

    auto backend = pennon_render_software::SoftwareRenderBackend::with_thread(W, H);
    backend->set_viewport_dimensions({W, H, 1.0});
    {
        pennon_render_display::RenderContext ctx(*backend);
        pennon_render::Transform at;
        at.matrix.tx = swf::Twips{400};
        at.matrix.ty = swf::Twips{400};
        ctx.transform_stack.push(at);
        pennon_render_display::render_edit_text_data(field, ctx);
        ctx.transform_stack.pop();
        // Black text on a white background is what ink() needs, since it counts dark pixels.
        backend->submit_frame({255, 255, 255, 255}, std::move(ctx.commands), {});
    }
    // The backend draws on a thread, so the framebuffer is read only after the work is finished.
    backend->wait();
    std::vector<std::uint8_t> ours;
    {
        std::lock_guard guard(backend->framebuffer()->lock);
        // Each pixel is unpacked from its lowest byte up, giving the four-byte layout that ink()
        // indexes.
        for (const std::uint32_t v : backend->framebuffer()->pixels)
            for (int k = 0; k < 4; ++k) ours.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    }

    // Where layout put each glyph: field origin, gutter, box and pen.
    const auto& line = field.layout().lines[0];
    const auto* box = line.boxes[0].text();
    ASSERT_TRUE(box);
    const auto [ascent, descent] = box->font_set->ascent_descent(box->params.size);
    (void)descent;
    struct Placed {
        char c;
        double x, y;
        int left, right;
    };
    std::vector<Placed> placed;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') continue;
        // pen[i] is the position after character i, so a glyph starts at pen[i - 1] and the first
        // one at 0. With a box at x_min 0 the first glyph starts at (400 + 40) / 20 = 22 pixels.
        const double x = (400 + 40 + line.boxes[0].bounds.x_min + (i == 0 ? 0 : box->pen[i - 1])) / 20.0;
        // Cairo places a glyph by its baseline, hence the ascent added to the top of the box.
        const double y = (400 + 40 + line.boxes[0].bounds.y_min + ascent) / 20.0;
        const double next = (400 + 40 + line.boxes[0].bounds.x_min + box->pen[i]) / 20.0;
        // The band starts 3 pixels before the pen and runs half an advance past the next one, for
        // ink that overhangs: x = 22 and next = 42 give columns 19 up to 52.
        placed.push_back({text[i], x, y, static_cast<int>(x) - 3, static_cast<int>(next + (next - x) / 2)});
    }

    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(lib, pennon_text::testing::DEJAVU_SANS_PATH, 0, &face), 0);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, 0);
    cairo_set_font_face(cr, cf);
    cairo_font_options_t* opts = cairo_font_options_create();
    // Hinting would pull the outlines towards the pixel grid and could use up the one-pixel
    // tolerance.
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, opts);
    cairo_set_font_size(cr, 28);
    for (const auto& g : placed) {
        // Each glyph is shown alone at its layout position, so cairo's advances play no part.
        cairo_glyph_t glyph{FT_Get_Char_Index(face, static_cast<FT_ULong>(g.c)), g.x, g.y};
        cairo_show_glyphs(cr, &glyph, 1);
    }
    const std::vector<std::uint8_t> theirs = pennon_render_display::testing::cairo_rgba(surface, W, H);
    // The pixels are already copied. Cairo's font face borrows the FT_Face, so cairo's objects go
    // first, then the face, then the library.
    cairo_font_options_destroy(opts);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    cairo_font_face_destroy(cf);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);

    for (const auto& g : placed) {
        SCOPED_TRACE(std::string(1, g.c));
        const Box a = ink(ours, g.left, g.right, 0, H);
        const Box b = ink(theirs, g.left, g.right, 0, H);
        // An empty Box has the same values in both pictures and would pass the comparisons, so ink
        // is required in each first.
        ASSERT_GE(a.x1, 0);
        ASSERT_GE(b.x1, 0);
        // One pixel of difference is allowed because the two rasterizers may shade edge pixels
        // differently around the ink threshold.
        EXPECT_LE(std::abs(a.x0 - b.x0), 1);
        EXPECT_LE(std::abs(a.x1 - b.x1), 1);
        EXPECT_LE(std::abs(a.y0 - b.y0), 1);
        EXPECT_LE(std::abs(a.y1 - b.y1), 1);
    }
}

}  // namespace

}  // namespace device_text_draw_test
