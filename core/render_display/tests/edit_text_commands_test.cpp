// The commands of a text field: the text-area mask only when some glyph
// reaches past the area shrunk by the margin, the selection highlight and the
// selected glyphs in their own white.
#include <gtest/gtest.h>

#include "core/render_display/render_text.hpp"
#include "core/render_display/tests/command_listing.hpp"
#include "core/text/edit_text.hpp"
#include "core/text/tests/layout_fonts.hpp"
#include "platform/clock.hpp"

namespace edit_text_commands_test {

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

struct Drawn {
    std::vector<pr::cmd::DrawLine> lines;
    std::vector<swf::Color> highlights;
    bool caret_last = false;
};

Drawn drawn(Field& f) {
    const auto list = f.draw();
    Drawn d;
    for (const auto& c : list.commands()) {
        if (const auto* l = std::get_if<pr::cmd::DrawLine>(&c)) d.lines.push_back(*l);
        if (const auto* r = std::get_if<pr::cmd::DrawRect>(&c);
            r && (r->color == swf::Color{85, 85, 85, 255} || r->color == swf::Color{0, 0, 0, 255}))
            d.highlights.push_back(r->color);
    }
    d.caret_last = !list.commands().empty() && std::holds_alternative<pr::cmd::DrawLine>(list.commands().back());
    return d;
}

// The caret shows only in a focused input field, in the first half of each
// second since the selection was set; a selection's highlight is black with
// focus and grey without.
TEST(EditTextCommands, CaretAndHighlightByFocus) {
    pennon_platform::ManualClock clock;
    struct Case {
        const char* what;
        bool focus, read_only, always;
        std::size_t from, to;
        int advance_ms;
        std::size_t carets;
        std::vector<swf::Color> highlights;
    };
    const swf::Color black{0, 0, 0, 255}, grey{85, 85, 85, 255};
    const Case cases[] = {
        {"focused input, caret", true, false, false, 2, 2, 0, 1, {}},
        {"blink off half", true, false, false, 2, 2, 600, 0, {}},
        {"blink on again", true, false, false, 2, 2, 1200, 1, {}},
        {"read-only", true, true, false, 2, 2, 0, 0, {}},
        {"unfocused", false, false, false, 2, 2, 0, 0, {}},
        {"focused selection", true, false, false, 1, 3, 0, 0, {black}},
        {"unfocused, always shown", false, false, true, 3, 1, 0, 0, {grey}},
        {"unfocused selection", false, false, false, 1, 3, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Field f(9000, "abcd");
        std::uint16_t flags = f.e.flags() & ~pennon_text::EditTextFlag::READ_ONLY;
        if (c.read_only) flags |= pennon_text::EditTextFlag::READ_ONLY;
        if (c.always) flags |= pennon_text::EditTextFlag::ALWAYS_SHOW_SELECTION;
        f.e.set_flags(flags);
        f.e.set_text_focus(c.focus);
        f.e.set_selection(pennon_text::TextSelection{c.from, c.to});
        clock.advance(std::chrono::milliseconds(c.advance_ms));
        const Drawn d = drawn(f);
        EXPECT_EQ(d.lines.size(), c.carets);
        EXPECT_EQ(d.highlights, c.highlights);
        if (c.carets) {
            EXPECT_TRUE(d.caret_last);
        }
    }
}

// The caret stands at the pen position of its index, one pixel wide, as tall
// as the run's ascent and descent, in the run's colour; after the last
// character it stands at that character's right edge.
TEST(EditTextCommands, CaretStandsAtThePen) {
    for (std::size_t at : {0u, 2u, 4u}) {
        SCOPED_TRACE(at);
        Field f(9000, "abcd");
        f.e.set_flags(f.e.flags() & ~pennon_text::EditTextFlag::READ_ONLY);
        f.e.set_text_focus(true);
        f.e.set_selection(pennon_text::TextSelection{at, at});
        const Drawn d = drawn(f);
        ASSERT_EQ(d.lines.size(), 1u);
        const auto& line = f.e.layout().lines.at(0);
        const auto& box = line.boxes.at(0);
        const auto& pen = box.text()->pen;
        const double x = at == 0 ? 0 : pen[at - 1];
        const auto L = f.e.layout_to_local_matrix();
        const double expected = L.tx + box.bounds.x_min + x;
        EXPECT_NEAR(d.lines[0].matrix.tx.get(), expected, 20);
        EXPECT_EQ(d.lines[0].matrix.tx.get() % 20, 0);  // on a whole pixel
        // Running down the box: the turned unit line's second column is the height.
        const auto [asc, desc] = box.text()->font_set->ascent_descent(box.text()->params.size);
        EXPECT_NEAR(d.lines[0].matrix.b, std::nearbyint((asc + desc) / 20.0 - 0.35), 1.0);
        EXPECT_EQ(d.lines[0].color,
                  (swf::Color{box.text()->params.r, box.text()->params.g, box.text()->params.b, box.text()->params.a}));
    }
}

}  // namespace

}  // namespace edit_text_commands_test
