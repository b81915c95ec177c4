// Static text (DefineText2 over an embedded DejaVu Sans, 8 to 72 px, with and
// without CSMTextSettings) drawn by the CPU renderer, against cairo drawing
// the same glyphs of the same font file at the same positions: each glyph's
// ink box within a pixel.
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include <gtest/gtest.h>

#include "core/render_display/tests/cairo_pixels.hpp"
#include FT_FREETYPE_H

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/font/atlas.hpp"
#include "core/library/library.hpp"
#include "core/render_display/render_frame.hpp"
#include "core/timeline/tests/harness.hpp"
#include "render/software/backend/software_backend.hpp"
#include "swfbuild/font_tags.hpp"
#include "swfbuild/text_tags.hpp"

namespace static_text_test {

namespace {

using pennon_timeline::testing::TimelinePlayer;
namespace rd = pennon_render_display;

constexpr int W = 900, H = 420;
const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::u32string kChars = U"HamburgefonstivWAy&%@Q";

struct Placed {
    char32_t c;
    double x, y, size;  // pixels: pen position on the baseline, em size
    int left, right;    // the glyph's column band
};

using pennon_render_display::testing::Box;

Box ink(const std::vector<std::uint8_t>& rgba, int left, int right, int top, int bottom) {
    return pennon_render_display::testing::ink(rgba, W, H, left, right, top, bottom);
}

// With CSMTextSettings (pixel grid fitting) the glyphs come from the atlas.
void check_against_cairo(bool with_settings) {
    std::ifstream in(kFontPath, std::ios::binary);
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(file.empty());
    swfbuild::FontTagSpec spec;
    spec.name = "DejaVu Sans";
    spec.chars.assign(kChars.begin(), kChars.end());
    auto font = swfbuild::define_font_from_file(1, file, 0, spec);
    ASSERT_FALSE(font.body.empty());

    // Rows of glyphs at growing sizes; each pen step leaves a gap of half an em.
    std::vector<Placed> placed;
    std::vector<swfbuild::TextRecordSpec> plain;
    double baseline = 30;
    for (int px : {8, 12, 17, 24, 36, 72}) {
        const std::uint16_t height = static_cast<std::uint16_t>(px * 20);
        swfbuild::TextRecordSpec rec;
        rec.font_id = 1;
        rec.height = height;
        rec.color = swfbuild::Rgba{0, 0, 0, 255};
        rec.x_offset = 200;
        rec.y_offset = static_cast<std::int16_t>(baseline * 20);
        std::int32_t x = 200;
        const std::size_t count = px >= 36 ? 10 : font.glyphs.size();
        for (std::size_t i = 0; i < count; ++i) {
            const std::int32_t adv =
                static_cast<std::int32_t>(font.glyphs[i].advance * std::int64_t{height} / 20480) + height / 2;
            rec.glyphs.push_back({static_cast<std::uint32_t>(i), adv});
            placed.push_back({font.glyphs[i].code, x / 20.0, baseline, double(px), int(x / 20.0 - px / 4.0),
                              int((x + adv) / 20.0 - px / 4.0)});
            x += adv;
        }
        plain.push_back(rec);
        baseline += px * 1.4 + 6;
    }
    const swfbuild::Rect bounds{0, W * 20, 0, H * 20};

    swfbuild::MovieBuilder mb(8);
    mb.stage(W, H);
    mb.background({255, 255, 255, 255});
    mb.raw(75, font.body, true);
    mb.raw(33, swfbuild::define_text(2, 2, bounds, swfbuild::Matrix{}, plain), true);
    if (with_settings) mb.raw(74, swfbuild::csm_text_settings(2, true, 1, 0.0f, 0.0f));
    swfbuild::Place p;
    p.depth = 1;
    p.id = 2;
    p.matrix = swfbuild::Matrix{};
    mb.place(p).show_frame();
    TimelinePlayer player(mb);
    player.tick();

    auto backend = pennon_render_software::SoftwareRenderBackend::with_thread(W, H);
    backend->set_viewport_dimensions({W, H, 1.0});
    std::size_t pages = 0;
    player.run([&](pennon_core::UpdateContext& ctx) {
        pennon_library::Library library(ctx);
        rd::FrameInput input;
        input.library = &library;
        input.render_number = 1;
        rd::render_frame(*pennon_display::stage_of(ctx), *backend, {255, 255, 255, 255}, input);
        pages = library.font_atlas().pages.size();
    });
    EXPECT_EQ(pages, with_settings ? 1u : 0u);
    backend->wait();
    std::vector<std::uint8_t> ours;
    {
        std::lock_guard guard(backend->framebuffer()->lock);
        for (const std::uint32_t v : backend->framebuffer()->pixels)
            for (int k = 0; k < 4; ++k) ours.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    }

    // Cairo: the file's glyphs, unhinted, at the same pen positions.
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(lib, kFontPath, 0, &face), 0);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, 0);
    cairo_set_font_face(cr, cf);
    cairo_font_options_t* opts = cairo_font_options_create();
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, opts);
    for (const auto& g : placed) {
        cairo_set_font_size(cr, g.size);
        cairo_glyph_t glyph{FT_Get_Char_Index(face, g.c), g.x, g.y};
        cairo_show_glyphs(cr, &glyph, 1);
    }
    const std::vector<std::uint8_t> theirs = pennon_render_display::testing::cairo_rgba(surface, W, H);
    cairo_font_options_destroy(opts);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    cairo_font_face_destroy(cf);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);

    std::size_t inked = 0;
    for (const auto& g : placed) {
        SCOPED_TRACE(std::string("U+") + std::to_string(std::uint32_t(g.c)) + " at " + std::to_string(g.size) + " px");
        const int top = int(g.y - g.size * 1.1), bottom = int(g.y + g.size * 0.4) + 1;
        const Box a = ink(ours, g.left, g.right, top, bottom);
        const Box b = ink(theirs, g.left, g.right, top, bottom);
        ASSERT_EQ(a.empty(), b.empty());
        if (a.empty()) continue;
        ++inked;
        // Fitted glyphs stand a quarter-pixel phase right of the pen (the
        // origin's q = round(4 (x + 0.5))), and at 12 px pixel fitting puts a
        // round glyph's left bulge on a whole column: its faint left edge may
        // start a second pixel later.
        EXPECT_LE(std::abs(a.x0 - b.x0), with_settings && g.size <= 13 ? 2 : 1) << a.x0 << " " << b.x0;
        EXPECT_LE(std::abs(a.x1 - b.x1), 1);
        EXPECT_LE(std::abs(a.y0 - b.y0), 1);
        EXPECT_LE(std::abs(a.y1 - b.y1), 1);
    }
    EXPECT_GT(inked, placed.size() * 9 / 10);
}

TEST(StaticTextDrawing, GlyphInkMatchesCairo) { check_against_cairo(false); }
TEST(StaticTextDrawing, FittedGlyphInkMatchesCairo) { check_against_cairo(true); }

}  // namespace

}  // namespace static_text_test
