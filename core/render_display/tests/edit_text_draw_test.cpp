// Text fields of a movie (DefineEditText over an embedded DejaVu Sans) drawn
// by the CPU renderer: each glyph's ink starts within a pixel of where the
// font's advances put it, the border and background are drawn, wrapped HTML
// text shows every line, and text past the field is cut at the text area.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/library/library.hpp"
#include "core/render_display/render_frame.hpp"
#include "core/timeline/tests/harness.hpp"
#include "render/software/backend/software_backend.hpp"
#include "swfbuild/font_tags.hpp"
#include "swfbuild/text_tags.hpp"

namespace edit_text_draw_test {

namespace {

using pennon_timeline::testing::TimelinePlayer;
namespace rd = pennon_render_display;

constexpr int W = 480, H = 240;

struct Frame {
    std::vector<std::uint8_t> rgba;
    std::uint8_t green(int x, int y) const { return rgba[(static_cast<std::size_t>(y) * W + x) * 4 + 1]; }
    // Columns [x0, x1) of rows [y0, y1) holding ink (darker than a quarter).
    int first_ink_column(int x0, int x1, int y0, int y1) const {
        for (int x = x0; x < x1; ++x)
            for (int y = y0; y < y1; ++y)
                if (green(x, y) < 192) return x;
        return -1;
    }
    bool row_has_ink(int y, int x0, int x1) const {
        for (int x = x0; x < x1; ++x)
            if (green(x, y) < 192) return true;
        return false;
    }
};

struct Movie {
    swfbuild::FontTagMade font;
    swfbuild::MovieBuilder mb{8};
};

Movie movie_with(const std::vector<swfbuild::EditTextSpec>& fields, const std::u32string& chars) {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Movie m;
    swfbuild::FontTagSpec spec;
    spec.name = "DejaVu Sans";
    spec.chars.assign(chars.begin(), chars.end());
    m.font = swfbuild::define_font_from_file(1, file, 0, spec);
    m.mb.stage(W, H);
    m.mb.background({255, 255, 255, 255});
    m.mb.raw(75, m.font.body, true);
    std::uint16_t depth = 1;
    for (const auto& f : fields) {
        m.mb.raw(37, swfbuild::define_edit_text(f), true);
        swfbuild::Place p;
        p.depth = depth++;
        p.id = f.id;
        p.matrix = swfbuild::Matrix::translate(400, 400);
        m.mb.place(p);
    }
    m.mb.show_frame();
    return m;
}

Frame draw(const swfbuild::MovieBuilder& mb) {
    TimelinePlayer player(mb);
    player.tick();
    auto backend = pennon_render_software::SoftwareRenderBackend::with_thread(W, H);
    backend->set_viewport_dimensions({W, H, 1.0});
    player.run([&](pennon_core::UpdateContext& ctx) {
        pennon_library::Library library(ctx);
        rd::FrameInput input;
        input.library = &library;
        rd::render_frame(*pennon_display::stage_of(ctx), *backend, {255, 255, 255, 255}, input);
    });
    backend->wait();
    Frame f;
    std::lock_guard guard(backend->framebuffer()->lock);
    for (const std::uint32_t v : backend->framebuffer()->pixels)
        for (int k = 0; k < 4; ++k) f.rgba.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    return f;
}

constexpr std::uint16_t READ_ONLY = 0x0008, MULTILINE = 0x0020, WORD_WRAP = 0x0040, USE_OUTLINES = 0x0100,
                        HTML = 0x0200, BORDER = 0x0800;

TEST(EditTextDrawing, GlyphInkStartsWhereTheAdvancesPutIt) {
    // Letters apart, so that no neighbour's ink reaches into a glyph's window.
    const std::string text = "H a m b u r g  W i f i";
    swfbuild::EditTextSpec f;
    f.id = 2;
    f.bounds = {0, 8800, 0, 1200};
    f.flags = READ_ONLY | USE_OUTLINES | BORDER;
    f.font_id = 1;
    f.height = 480;
    f.color = swfbuild::Rgba{0, 0, 0, 255};
    f.initial_text = text;
    const std::u32string chars = U"Hamburg Wif";
    Movie m = movie_with({f}, chars);
    const Frame frame = draw(m.mb);

    // The border: the field's left edge at 20 px, its top at 20 px.
    EXPECT_LT(frame.green(20, 40), 128);
    EXPECT_LT(frame.green(100, 20), 128);
    EXPECT_GT(frame.green(100, 25), 200);

    // Pen positions by the advance rule: each advance truncated to a twip.
    auto glyph_of = [&](char32_t c) -> const swfbuild::FontTagGlyph& {
        for (const auto& g : m.font.glyphs)
            if (g.code == c) return g;
        return m.font.glyphs.front();
    };
    std::int64_t pen = 0;
    int checked = 0;
    for (char ch : text) {
        const auto& g = glyph_of(static_cast<char32_t>(ch));
        if (ch != ' ') {
            // Field at 400 twips, the 40-twip gutter, the glyph's own left bearing.
            const double ink = (400 + 40 + pen + g.bounds.x_min * 480.0 / 20480.0) / 20.0;
            const int x0 = static_cast<int>(ink) - 3;
            const int found = frame.first_ink_column(x0, x0 + 6, 22, 58);
            EXPECT_NEAR(found, ink, 1.0) << ch;
            ++checked;
        }
        pen += static_cast<std::int32_t>(480.0f / 20480.0f * static_cast<float>(g.advance));
    }
    EXPECT_EQ(checked, 11);
}

TEST(EditTextDrawing, WrappedHtmlShowsEveryLineAndTheAreaCutsTheRest) {
    swfbuild::EditTextSpec f;
    f.id = 2;
    f.bounds = {0, 4000, 0, 1400};
    f.flags = READ_ONLY | USE_OUTLINES | MULTILINE | WORD_WRAP | HTML;
    f.font_id = 1;
    f.height = 240;
    f.color = swfbuild::Rgba{0, 0, 0, 255};
    f.initial_text =
        "<p align=\"center\">one two three four five six seven eight nine ten</p><p>eleven</p>"
        "<p>twelve</p><p>thirteen</p><p>fourteen</p><p>fifteen</p>";
    Movie m = movie_with({f}, U"onetwhrfuivsxgl ");
    const Frame frame = draw(m.mb);
    // Rows of ink inside the field, none below it (the text runs past 70 px).
    int bands = 0;
    bool in_band = false;
    for (int y = 20; y < 90; ++y) {
        const bool ink = frame.row_has_ink(y, 20, 220);
        if (ink && !in_band) ++bands;
        in_band = ink;
    }
    EXPECT_GE(bands, 4);
    for (int y = 91; y < H; ++y) EXPECT_FALSE(frame.row_has_ink(y, 0, W)) << y;
    // Nothing left of the text area.
    for (int y = 20; y < 90; ++y) EXPECT_FALSE(frame.row_has_ink(y, 0, 21)) << y;
}

}  // namespace

}  // namespace edit_text_draw_test
