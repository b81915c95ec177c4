// The commands of a text field: the text-area mask only when some glyph
// reaches past the area shrunk by the margin, the selection highlight and the
// selected glyphs in their own white.
#include <gtest/gtest.h>

#include "core/render_display/render_text.hpp"
#include "core/render_display/tests/command_listing.hpp"
#include "core/text/edit_text.hpp"
#include "core/text/tests/layout_fonts.hpp"

namespace {

namespace pr = pennon_render;
namespace rd = pennon_render_display;
using render_display_testing::listing;
using render_display_testing::Recorder;
namespace F = swf::types;

struct Field {
    pennon_text::testing::TestContext fonts;
    pennon_text::EditTextData e;
    Field(std::int32_t width, const std::string& text, std::uint16_t extra = 0) : e(make(width, text, extra)) {}
    pennon_text::EditTextData make(std::int32_t width, const std::string& text, std::uint16_t extra) {
        F::EditText tag;
        tag.bounds = {swf::Twips{0}, swf::Twips{width}, swf::Twips{0}, swf::Twips{1600}};
        tag.flags = F::EditTextFlag::HAS_FONT | F::EditTextFlag::HAS_TEXT | F::EditTextFlag::READ_ONLY |
                    F::EditTextFlag::USE_OUTLINES | extra;
        // 48 px: the glyphs' left bearings clear the 1.25-pixel margin.
        tag.height = swf::Twips{960};
        tag.initial_text = swf::SwfStr::from_str(text);
        pennon_text::EditTextMovie movie;
        movie.font = &fonts.embedded();
        return pennon_text::EditTextData::from_swf_tag(fonts, tag, movie);
    }
    pr::CommandList draw() {
        Recorder renderer;
        rd::RenderContext ctx(renderer);
        rd::render_edit_text_data(e, ctx);
        return std::move(ctx.commands);
    }
};

TEST(EditTextCommands, TheTextAreaIsMaskedOnlyWhenAGlyphLeavesIt) {
    {
        Field wide(9000, "abc");
        const std::string l = listing(wide.draw());
        EXPECT_EQ(l.find("push"), std::string::npos) << l;
        EXPECT_EQ(wide.e.inside_cache.result, 1);
    }
    {
        // "abcdefgh" at 48 px is about 240 px: in a 100-pixel field it passes the area.
        Field narrow(2000, "abcdefgh");
        const std::string l = listing(narrow.draw());
        EXPECT_EQ(l.rfind("push rect@", 0), 0u) << l;
        EXPECT_NE(l.find("activate shape"), std::string::npos) << l;
        EXPECT_NE(l.find("deactivate rect@"), std::string::npos) << l;
        EXPECT_EQ(l.substr(l.size() - 4), " pop") << l;
        EXPECT_EQ(narrow.e.inside_cache.result, 0);
        // The stored answer stands while the inputs are unchanged (here a
        // planted one), and a relayout voids it.
        narrow.e.inside_cache.result = 1;
        EXPECT_EQ(listing(narrow.draw()).find("push"), std::string::npos);
        narrow.e.relayout_from(narrow.fonts, std::nullopt);
        EXPECT_EQ(listing(narrow.draw()), l);
        EXPECT_EQ(narrow.e.inside_cache.result, 0);
    }
}

TEST(EditTextCommands, SelectedGlyphsKeepTheirWhite) {
    Field f(9000, "abcd");
    f.e.set_flags(f.e.flags() | pennon_text::EditTextFlag::ALWAYS_SHOW_SELECTION);
    f.e.set_selection(pennon_text::TextSelection{1, 3});
    const auto list = f.draw();
    std::vector<bool> white;
    int highlights = 0;
    for (const auto& c : list.commands()) {
        if (const auto* s = std::get_if<pr::cmd::RenderShape>(&c))
            white.push_back(s->transform.color_transform.is_identity());
        if (const auto* r = std::get_if<pr::cmd::DrawRect>(&c); r && r->color == swf::Color{85, 85, 85, 255})
            ++highlights;
    }
    EXPECT_EQ(white, (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(highlights, 1);
}

}  // namespace
