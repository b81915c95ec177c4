/*
 * Tests text layout from font lookup to finished lines: resolve_font turns a span's font names
 * into a FontSet, the set measures characters, and lower_from_text_spans_known_width places them
 * as boxes in lines. Formats give sizes in pixels, while layout widths and positions are in twips,
 * 20 to the pixel. Expected widths mostly come from measuring the same font through width_of, so
 * few of them are written as numbers. TestContext hands out the fonts and records what it was
 * asked, and those records pile up, so tests that check them make a new context for each case.
 */
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H

#include <climits>
#include <cmath>

#include "core/font/windows_metrics.hpp"
#include "core/text/layout.hpp"
#include "core/text/tests/layout_fonts.hpp"
#include "core/text/tests/text_helpers.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_text {
namespace {

using testing::TestContext;
using testing::U;
using testing::W;

TextFormat format(const char* font, double size) {
    TextFormat f;
    f.font = testing::S(font);
    f.size = size;
    f.align = TextAlign::Left;
    return f;
}

// The width is in twips. The default parameters do not ask for wrapping; tests that need it pass
// wrapping().
Layout lay_out(TestContext& ctx, const FormatSpans& spans, std::int32_t width, LayoutParams params = {}) {
    return lower_from_text_spans_known_width(spans, ctx, params, width);
}

LayoutParams wrapping(std::uint8_t version = 8, FontType type = FontType::Embedded) {
    LayoutParams p;
    p.word_wrap = true;
    p.swf_version = version;
    p.font_type = type;
    return p;
}

// The text of each line.
std::vector<std::string> line_texts(const FormatSpans& spans, const Layout& l) {
    // A line's range takes in the spaces at its end, so the pieces joined together give the whole
    // text again.
    std::vector<std::string> out;
    for (const auto& line : l.lines)
        out.push_back(U(spans.text().as_wstr().slice(static_cast<std::uint32_t>(line.start),
                                                     static_cast<std::uint32_t>(line.end))));
    return out;
}

// Takes the size in pixels and returns twips. The text is measured as one run with no fallback
// fonts, so with kerning on, the result can be less than the sum of its characters.
std::int32_t width_of(const Font& font, const char* text, double size, bool kerning = false) {
    FontSet set(&font, {}, std::nullopt);
    TextRunParams p;
    p.size = static_cast<std::int32_t>(size * 20);
    p.kerning = kerning;
    return set.measure(W(text).as_wstr(), p);
}

// Names and types to the font set, the metrics table and the flags.
TEST(FontResolution, NamesTypesAndDefaults) {
    struct Case {
        const char* name;
        FontType type;
        bool embedded_present;
        const char* main;  // "embedded", "dejavu", "liberation"
        const pennon_font::WindowsFace* windows;
        bool device, windows_flag;
        // The default kinds in the order they are asked for. TestContext answers each kind with
        // the same DejaVu Sans, so this list is the only thing that tells a Sans request from a
        // Typewriter one.
        std::vector<pennon_core::DefaultFont> defaults_asked;
    };
    using D = pennon_core::DefaultFont;
    // The drawing font and the metrics table are chosen apart. "Verdana , Arial" is drawn with
    // Liberation Sans, as the context has no Verdana and goes by the second name, but keeps
    // Verdana's table from the first; the space before the comma is dropped. In "_typewriter,
    // Arial" the first name already gives a default font, so Arial is not reached.
    const std::vector<Case> cases = {
        {"DejaVu Sans", FontType::Embedded, true, "embedded", nullptr, false, false, {}},
        {"DejaVu Sans", FontType::Embedded, false, "dejavu", nullptr, true, false, {}},
        {"Arial, Verdana", FontType::Device, false, "liberation", &pennon_font::ARIAL_R, true, true, {}},
        {"Verdana , Arial", FontType::Device, false, "liberation", &pennon_font::VERDANA_R, true, true, {}},
        {"_sans", FontType::Device, false, "dejavu", &pennon_font::ARIAL_R, true, true, {D::Sans}},
        {"No Such Font", FontType::Device, false, "dejavu", nullptr, true, false, {D::Sans}},
        {"PMingLiU Extra", FontType::Device, false, "dejavu", nullptr, true, false, {D::JapaneseMincho}},
        {"Courier New", FontType::Device, false, "dejavu", &pennon_font::COURIER_NEW_R, true, true, {D::Typewriter}},
        {"_typewriter, Arial",
         FontType::Device,
         false,
         "dejavu",
         &pennon_font::COURIER_NEW_R,
         true,
         true,
         {D::Typewriter}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext ctx;
        ctx.with_embedded = c.embedded_present;
        TextSpan span = TextSpan::with_format(1, format(c.name, 12));
        ResolveFlags flags;
        FontSet set = resolve_font(ctx, span, c.type, 1.0f, 1.0f, flags);
        const Font* want = std::string(c.main) == "embedded" ? &ctx.embedded()
                           : std::string(c.main) == "dejavu" ? &ctx.dejavu()
                                                             : &ctx.liberation();
        // Compares addresses: the set must point at the context's own font, not at an equal copy.
        EXPECT_EQ(set.main(), want);
        EXPECT_EQ(set.windows() ? set.windows()->face : nullptr, c.windows);
        EXPECT_EQ(flags.uses_device_font, c.device);
        EXPECT_EQ(flags.uses_windows_metrics, c.windows_flag);
        EXPECT_EQ(ctx.default_asks, c.defaults_asked);
        // Device text never asks the library for an embedded font. Embedded text asks once, even
        // when the answer is null and a device font takes over.
        EXPECT_EQ(ctx.embedded_asks, c.type == FontType::Device ? 0 : 1);
    }
}

TEST(FontResolution, MissingDefaultsLogAndTakeNoSpace) {
    struct Case {
        const char* name;
        bool bold;
        const char* line;
    };
    // The names take different paths: "_sans" is itself a default font and is logged with its
    // style, while the other two are logged as having no fallback, Serif for Times New Roman and
    // Sans for the unknown name.
    const Case cases[] = {
        {"_sans", true, "Known default device font not found: _sans, bold, text will be missing"},
        {"Nothing Here", false, "Fallback font not found (Sans) for: Nothing Here, text will be missing"},
        {"Times New Roman", false, "Fallback font not found (Serif) for: Times New Roman, text will be missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext ctx;
        ctx.with_defaults = false;
        pennon::testing::LogLines logs("text");
        TextFormat f = format(c.name, 20);
        f.bold = c.bold;
        auto spans = FormatSpans::from_text(W("Invisible text"), f);
        LayoutParams p;
        p.font_type = FontType::Device;
        Layout l = lay_out(ctx, spans, 2000, p);
        // Compares the whole list, so a second message for the same text would fail as well.
        EXPECT_EQ(logs.lines(), std::vector<std::string>{c.line});
        ASSERT_EQ(l.lines.size(), 1u);
        const TextBox* box = l.lines[0].boxes[0].text();
        ASSERT_TRUE(box);
        // The set still has a main font, one without glyphs. The layout can go on as usual and
        // gives a line with a box whose pen never moves.
        EXPECT_EQ(box->font_set->main()->glyph_source(), pennon_font::GlyphSource::Empty);
        EXPECT_EQ(box->pen.back(), 0);
        EXPECT_EQ(l.text_width, 0);
    }
}

// Device text takes its line heights from the stock Windows metrics of the
// family its first name names; other names take the font's own.
TEST(FontResolution, DeviceLineHeightsFromTheWindowsTables) {
    TestContext ctx;
    LayoutParams p;
    p.font_type = FontType::Device;
    for (int px : {10, 12, 13, 20, 37}) {
        SCOPED_TRACE(px);
        auto arial = FormatSpans::from_text(W("Arial text"), format("Arial", px));
        Layout l = lay_out(ctx, arial, 10000, p);
        auto [a, d] = pennon_font::ARIAL_R.ascent_descent(px * 20);
        EXPECT_EQ(l.lines[0].ascent, a);
        EXPECT_EQ(l.lines[0].descent, d);
        EXPECT_TRUE(l.uses_windows_metrics);
        // Liberation Sans draws it: whole-pixel advances.
        EXPECT_EQ(l.lines[0].boxes[0].text()->font_set->main(), &ctx.liberation());
        for (auto x : l.lines[0].boxes[0].text()->pen) EXPECT_EQ(x % 20, 0);

        auto unknown = FormatSpans::from_text(W("other"), format("Unheard Of", px));
        Layout u = lay_out(ctx, unknown, 10000, p);
        const auto& m = ctx.dejavu().metrics();
        // Worked out in float and cut toward zero, as the comparison is exact and another rounding
        // could be one twip off.
        EXPECT_EQ(u.lines[0].ascent, static_cast<std::int32_t>(static_cast<float>(m.ascent) * (px * 20.0f / m.scale)));
        EXPECT_FALSE(u.uses_windows_metrics);
        EXPECT_TRUE(u.uses_device_font);
    }
}

// A device text without characters in a stock Windows family takes its
// line's height from the family's table with no font looked up; the same
// text with a character looks its fonts up and has that height too. Other
// names are looked up as before.
TEST(FontResolution, EmptyDeviceTextOfAWindowsFamilyLooksNoFontUp) {
    LayoutParams p;
    p.font_type = FontType::Device;
    struct Case {
        const char* name;
        bool looks_up_when_empty;
    };
    // Arial is a font the context has, while Times New Roman is drawn with a default font; both
    // must take the height from their table when empty. DejaVu Sans has no table, so even empty
    // text has to look the font up.
    const Case cases[] = {{"Times New Roman", false}, {"Arial", false}, {"DejaVu Sans", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext ctx;
        // The empty text has to be laid out and checked first: the asks of the second layout go to
        // the same lists and would hide whether the first one made any.
        Layout empty = lay_out(ctx, FormatSpans::from_text(W(""), format(c.name, 13)), 10000, p);
        EXPECT_EQ(!ctx.device_asks.empty() || !ctx.default_asks.empty(), c.looks_up_when_empty);
        Layout one = lay_out(ctx, FormatSpans::from_text(W("x"), format(c.name, 13)), 10000, p);
        EXPECT_FALSE(ctx.device_asks.empty() && ctx.default_asks.empty());
        ASSERT_EQ(empty.lines.size(), 1u);
        ASSERT_EQ(one.lines.size(), 1u);
        EXPECT_EQ(empty.lines[0].ascent, one.lines[0].ascent);
        EXPECT_EQ(empty.lines[0].descent, one.lines[0].descent);
        EXPECT_EQ(empty.lines[0].bounds.y_max, one.lines[0].bounds.y_max);
        EXPECT_EQ(empty.uses_windows_metrics, one.uses_windows_metrics);
        EXPECT_TRUE(empty.uses_device_font);
    }
}

// Device advances are FreeType's unhinted advances rounded to whole pixels.
TEST(AdvanceRule, DeviceAdvancesAreFreeTypesRoundedPixels) {
    TestContext ctx;
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(lib, testing::DEJAVU_SANS_PATH, 0, &face), 0);
    FontSet set(&ctx.dejavu(), {}, std::nullopt);
    const std::u16string text = u"Hamburgefonstiv WAVE, 0123.";
    const auto ws = pennon_wstr::WStr::from_wide({reinterpret_cast<const std::uint16_t*>(text.data()), text.size()});
    for (int px : {8, 10, 11, 12, 13, 17, 24, 31, 48}) {
        SCOPED_TRACE(px);
        // A width of 0 tells FreeType to use the same size as the height.
        FT_Set_Pixel_Sizes(face, 0, px);
        TextRunParams p;
        p.size = px * 20;
        p.kerning = false;  // device fonts kern anyway; DejaVu kerns W A V
        std::vector<std::int32_t> pen;
        set.evaluate(ws, p, pen);
        std::int32_t expect = 0;
        FT_Vector kern{};
        for (std::size_t i = 0; i < text.size(); ++i) {
            FT_UInt g = FT_Get_Char_Index(face, text[i]);
            ASSERT_EQ(FT_Load_Glyph(face, g, FT_LOAD_NO_HINTING), 0);
            // linearHoriAdvance is a 16.16 fixed-point number of pixels, hence the division by
            // 65536.
            double adv = face->glyph->linearHoriAdvance / 65536.0;
            // Kerning in font units, scaled like the advance.
            std::int32_t k = 0;
            // Kerning against the next character is added to this one's advance before rounding.
            // The last character has no next one and keeps 0.
            if (i + 1 < text.size()) {
                FT_Get_Kerning(face, g, FT_Get_Char_Index(face, text[i + 1]), FT_KERNING_UNSCALED, &kern);
                k = static_cast<std::int32_t>(kern.x);
            }
            adv += k * px / static_cast<double>(face->units_per_EM);
            // Each step is rounded before it is added. Two advances of 7.4 px come to 14 px this
            // way, where rounding their sum of 14.8 would give 15.
            expect += static_cast<std::int32_t>(std::lround(adv)) * 20;
            // The pen entry is the position after character i, so it already holds that
            // character's own advance.
            EXPECT_EQ(pen[i], expect) << i;
            EXPECT_EQ(pen[i] % 20, 0);
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

TEST(AdvanceRule, DeviceLetterSpacingRoundsToEvenPixels) {
    TestContext ctx;
    FontSet set(&ctx.dejavu(), {}, std::nullopt);
    const auto text = W("iiii");
    TextRunParams plain;
    plain.size = 240;
    const std::int32_t base = set.measure(text.as_wstr(), plain);
    struct Case {
        double px;
        std::int32_t added_px;
    };
    // Halves go to the even pixel: 1.5 px is 30 twips and 2.5 px is 50 twips, and both become 2
    // px. Rounding halves up would make the second one 3.
    for (auto c : {Case{1.4, 1}, Case{1.5, 2}, Case{2.5, 2}, Case{-1.4, -1}, Case{0.4, 0}}) {
        SCOPED_TRACE(c.px);
        TextRunParams p = plain;
        p.letter_spacing = static_cast<std::int32_t>(c.px * 20);
        // The spacing is rounded apart from the advance and added after all four characters, the
        // last one too: for 1.5 px that is 4 * 2 * 20 = 160 twips.
        EXPECT_EQ(set.measure(text.as_wstr(), p) - base, 4 * c.added_px * 20);
    }
}

TEST(AdvanceRule, KerningSubpixelAndSmallText) {
    TestContext ctx;
    const Font& emb = ctx.embedded();
    // Embedded fonts kern only when asked; device fonts always.
    EXPECT_EQ(width_of(emb, "AV", 40), width_of(emb, "A", 40) + width_of(emb, "V", 40));
    EXPECT_LT(width_of(emb, "AV", 40, true), width_of(emb, "A", 40) + width_of(emb, "V", 40));
    EXPECT_LT(width_of(ctx.dejavu(), "AV", 40), width_of(ctx.dejavu(), "A", 40) + width_of(ctx.dejavu(), "V", 40));

    FontSet set(&emb, {}, std::nullopt);
    const auto text = W("ililililil");
    auto adv = [&](char32_t c) { return static_cast<double>(emb.get_glyph_for_char(c)->advance); };
    TextRunParams p;
    p.size = 230;  // 11.5 px
    p.letter_spacing = 3;
    // Truncated per character.
    std::int64_t sum = 0;
    // Only the scaled advance is cut to whole twips; the spacing of 3 is added afterwards. The
    // float arithmetic matters, since a double could fall on the other side of a whole number.
    for (char c : std::string("ililililil")) sum += static_cast<std::int32_t>(230.0f / 20480.0f * float(adv(c))) + 3;
    EXPECT_EQ(set.measure(text.as_wstr(), p), sum);
    // Subpixel: the exact sum floored.
    p.subpixel_advances = true;
    double exact = 0;
    std::vector<std::int32_t> pen;
    set.evaluate(text.as_wstr(), p, pen);
    for (std::size_t i = 0; i < 10; ++i) {
        // The running sum keeps its fractions and only the pen position taken from it is floored,
        // so the error does not grow along the line.
        exact += 230.0 / 20480.0 * adv(i % 2 ? 'l' : 'i') + 3;
        EXPECT_EQ(pen[i], static_cast<std::int32_t>(std::floor(exact)));
    }
    // Small text with normal anti-aliasing: each step rounded up to a pixel.
    auto small = testing::embed_dejavu(true);
    FontSet small_set(&small.font, {}, std::nullopt);
    TextRunParams q;
    q.size = 230;
    q.normal_anti_alias = true;
    small_set.evaluate(text.as_wstr(), q, pen);
    std::int32_t prev = 0;
    for (std::size_t i = 0; i < 10; ++i) {
        auto x = static_cast<std::int32_t>(230.0f / 20480.0f * float(adv(i % 2 ? 'l' : 'i')));
        // Adding 19 before the integer division rounds up to a full pixel: 41 twips become 60,
        // while 40 stay 40.
        EXPECT_EQ(pen[i] - prev, (x + 19) / 20 * 20);
        prev = pen[i];
    }
}

TEST(LineBreaking, RulesByVersion) {
    struct Case {
        // The question is whether a line may end after prev and begin with cur, so the order of
        // the pair matters: the hyphen before 'b' allows a break in both versions, the hyphen
        // after 'a' only in version 7.
        char32_t prev, cur;
        bool v7, v8;
    };
    const Case cases[] = {
        {'a', 'b', false, false},       {' ', 'b', true, true},         {'a', ' ', false, false},
        {'a', '-', true, false},        {'-', 'b', true, true},         {' ', ' ', true, false},
        {0xFF08, 0x4E00, false, false}, {0x4E00, 0xFF09, false, false}, {0x4E00, 0x4E01, true, true},
        {0x4E00, 'a', true, true},      {'(', 0x4E00, false, false},    {0x3002, 0x4E00, true, true},
        {0x4E00, ',', false, false},    {0x4E00, ' ', true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::U(pennon_wstr::WString::from_utf8("")) + std::to_string(c.prev) + "," +
                     std::to_string(c.cur));
        EXPECT_EQ(break_allowed_between(c.prev, c.cur, 7), c.v7);
        EXPECT_EQ(break_allowed_between(c.prev, c.cur, 8), c.v8);
        EXPECT_EQ(break_allowed_between(c.prev, c.cur, 10), c.v8);
    }
}

TEST(LineBreaking, WordsSpacesHyphensAndLongWords) {
    TestContext ctx;
    const Font& f = ctx.embedded();
    // Widths are measured at 20 px, the size the cases are laid out with, so a limit such as
    // w("abc") + 2 leaves room for exactly that text and two twips more.
    auto w = [&](const char* s) { return width_of(f, s, 20); };
    struct Case {
        const char* text;
        std::int32_t width;
        std::uint8_t version;
        std::vector<std::string> lines;
    };
    // The hyphen rule shows in the two "x ab-cd" rows of equal width: version 8 can't begin a line
    // with "-", so "ab-" moves down whole. For a word wider than the line, version 8 puts at least
    // one character on each line, even at width 1. Version 7 splits it too when three characters
    // fit, but leaves it whole when there is room for just one.
    const std::vector<Case> cases = {
        // The space after the first word is not measured: it fits with half a space.
        {"second first", w("second") + w(" ") / 2, 8, {"second ", "first"}},
        {"second first", w("second first") - 1, 7, {"second ", "first"}},
        // A break before a hyphen only in SWF 7.
        {"x ab-cd", w("x ab") + 2, 7, {"x ab", "-cd"}},
        {"x ab-cd", w("x ab") + 2, 8, {"x ", "ab-", "cd"}},
        {"ab-cd", w("ab-") + 2, 8, {"ab-", "cd"}},
        // Spaces stay at the end of the line in SWF 8.
        {"aaa   aaa   aaa", w("aaa") + 2, 8, {"aaa   ", "aaa   ", "aaa"}},
        // A word wider than the line.
        {"abcdefgh", w("abc") + 2, 8, {"abc", "def", "gh"}},
        {"abcdefgh", 1, 8, {"a", "b", "c", "d", "e", "f", "g", "h"}},
        {"abcdefgh", w("abc") + 2, 7, {"abc", "def", "gh"}},
        {"abcdefgh", w("a") + 2, 7, {"abcdefgh"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " v" + std::to_string(c.version) + " w" + std::to_string(c.width));
        auto spans = FormatSpans::from_text(W(c.text), format("DejaVu Sans", 20));
        Layout l = lay_out(ctx, spans, c.width, wrapping(c.version));
        EXPECT_EQ(line_texts(spans, l), c.lines);
        for (const auto& line : l.lines) EXPECT_FALSE(line.boxes.empty());
    }
}

TEST(LineBreaking, RightAlignedLinesLeaveTheirTrailingSpaceOut) {
    TestContext ctx;
    // Leaves 30 twips beside "second", so its box has to start at x = 30. Counting the space after
    // the word would move it further left.
    const std::int32_t width = width_of(ctx.embedded(), "second", 20) + 30;
    TextFormat f = format("DejaVu Sans", 20);
    f.align = TextAlign::Right;
    auto spans = FormatSpans::from_text(W("second first"), f);
    Layout l = lay_out(ctx, spans, width, wrapping());
    ASSERT_EQ(l.lines.size(), 2u);
    ASSERT_TRUE(l.lines[0].text_bounds);
    EXPECT_EQ(l.lines[0].text_bounds->x_max, width);
    EXPECT_EQ(l.lines[0].boxes[0].bounds.x_min + width_of(ctx.embedded(), "second", 20), width);
}

TEST(LayoutEdges, TabsAlignmentJustifyAndBullets) {
    TestContext ctx;
    const Font& f = ctx.embedded();
    auto box_x = [](const Layout& l, std::size_t line, std::size_t box) {
        return l.lines[line].boxes[box].bounds.x_min;
    };
    {
        auto spans = FormatSpans::from_text(W("\tX"), format("DejaVu Sans", 12));
        Layout l = lay_out(ctx, spans, 100000);
        // Box 0 is the tab itself and box 1 the X. The format has no tab stops, so this is the
        // default distance at this size.
        EXPECT_EQ(box_x(l, 0, 1), 648);
    }
    {
        TextFormat fm = format("DejaVu Sans", 12);
        fm.tab_stops = TabStops({55, 50, 100});
        auto spans = FormatSpans::from_text(W("\t\tX"), fm);
        Layout l = lay_out(ctx, spans, 100000);
        // The stops are tried in the order given, not by size: from 0 the first one beyond the pen
        // is 55 px, or 1100 twips, though 50 is nearer. From 55 only 100 px lies beyond, which is
        // 2000 twips.
        EXPECT_EQ(box_x(l, 0, 1), 1100);
        EXPECT_EQ(box_x(l, 0, 2), 2000);
        // No stop beyond the pen: it stays.
        auto spans2 = FormatSpans::from_text(W("\t\t\tX"), fm);
        EXPECT_EQ(box_x(lay_out(ctx, spans2, 100000), 0, 3), 2000);
    }
    {
        // A tab in a span of size 0 leaves the pen where it is.
        auto spans = FormatSpans::from_text(W("\t\tX"), format("DejaVu Sans", 0));
        Layout l = lay_out(ctx, spans, 100000);
        EXPECT_EQ(box_x(l, 0, 2), 0);
    }
    {
        TextFormat fm = format("DejaVu Sans", 20);
        fm.align = TextAlign::Center;
        auto spans = FormatSpans::from_text(W("centre"), fm);
        Layout l = lay_out(ctx, spans, width_of(f, "centre", 20) + 1000);
        // Half of the 1000 twips left over.
        EXPECT_EQ(box_x(l, 0, 0), 500);
        fm.left_margin = 10;
        auto spans2 = FormatSpans::from_text(W("centre"), fm);
        // The field is wider by the 200 twips of the margin, so 1000 are still left over and the
        // text starts at 200 + 500.
        EXPECT_EQ(box_x(lay_out(ctx, spans2, width_of(f, "centre", 20) + 1000 + 200), 0, 0), 700);
    }
    {
        TextFormat fm = format("DejaVu Sans", 20);
        fm.align = TextAlign::Justify;
        auto spans = FormatSpans::from_text(W("aaa bbb ccc"), fm);
        // Wide enough for one character of the third word, which therefore wraps and leaves space
        // on the first line to be spread.
        const std::int32_t width = width_of(f, "aaa bbb c", 20);
        Layout l = lay_out(ctx, spans, width, wrapping());
        ASSERT_EQ(line_texts(spans, l), (std::vector<std::string>{"aaa bbb ", "ccc"}));
        ASSERT_EQ(l.lines[0].boxes.size(), 2u);
        EXPECT_EQ(box_x(l, 0, 0), 0);
        // The last word ends at the right edge: the gap took the extra space.
        EXPECT_EQ(box_x(l, 0, 1) + width_of(f, "bbb", 20), width);
        EXPECT_GT(box_x(l, 0, 1), width_of(f, "aaa ", 20));
        // The paragraph's last line is left-aligned.
        EXPECT_EQ(box_x(l, 1, 0), 0);
        // The gap belongs to the character before it.
        auto b = l.lines[0].char_x_bounds(3);
        // Character 3 is the space between the words. Its right edge is where the next box begins,
        // so there is no hole between characters in the stretched line.
        ASSERT_TRUE(b);
        EXPECT_EQ(b->second, box_x(l, 0, 1));
        EXPECT_EQ(b->first, width_of(f, "aaa", 20));
    }
    {
        TextFormat fm = format("DejaVu Sans", 20);
        fm.bullet = true;
        fm.left_margin = 10;
        fm.align = TextAlign::Center;
        auto spans = FormatSpans::from_text(W("item one\ritem two"), fm);
        Layout l = lay_out(ctx, spans, 20000);
        ASSERT_EQ(l.lines.size(), 2u);
        for (const auto& line : l.lines) {
            ASSERT_EQ(line.boxes.size(), 2u);
            EXPECT_STREQ(line.boxes[1].kind_name(), "Bullet box");
            // The margin of 10 px is 200 twips, with the bullet 18 px and the text 36 px beyond
            // it. Centering has no effect on these lines: the wide field would otherwise push both
            // far to the right.
            EXPECT_EQ(line.boxes[1].bounds.x_min, 200 + 360);
            EXPECT_EQ(line.boxes[1].bounds.x_max - line.boxes[1].bounds.x_min, width_of(f, "\u2022", 20));
            EXPECT_EQ(line.boxes[0].bounds.x_min, 200 + 720);
            // The bullet stands left of the text but comes second in the list. Its position is the
            // end of the text box, so it claims no character of the text.
            EXPECT_EQ(line.boxes[1].bullet()->position, line.boxes[0].end());
        }
    }
}

TEST(LayoutEdges, HeightsOfEmptyTrailingAndLeadingLines) {
    TestContext ctx;
    auto [a, d] = FontSet(&ctx.embedded(), {}, std::nullopt).ascent_descent(400);
    const std::int32_t h = a + d;
    struct Case {
        const char* text;
        bool input;
        double leading;
        std::size_t lines;
        std::int32_t height;
    };
    // An empty last line counts toward the height only in input fields: "abc\r" has two lines
    // either way, but is one line high in a static field and two in an input field. A single line
    // includes its own leading, while with two lines the last one's is left out, so 10 px of
    // leading adds 200 twips in both rows.
    const Case cases[] = {
        {"", false, 0, 1, 0},
        {"", true, 0, 1, h},
        {"abc", false, 0, 1, h},
        {"abc\r", false, 0, 2, h},
        {"abc\r", true, 0, 2, 2 * h},
        {"abc", false, 10, 1, h + 200},
        {"abc\rdef", false, 10, 2, 2 * h + 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.input ? " input" : "") + " leading " + std::to_string(c.leading));
        TextFormat fm = format("DejaVu Sans", 20);
        fm.leading = c.leading;
        auto spans = FormatSpans::from_text(W(c.text), fm);
        LayoutParams p;
        p.is_input = c.input;
        Layout l = lay_out(ctx, spans, 20000, p);
        EXPECT_EQ(l.lines.size(), c.lines);
        EXPECT_EQ(l.text_height, c.height);
        for (std::size_t i = 0; i < l.lines.size(); ++i) {
            EXPECT_EQ(l.lines[i].index, i);
            EXPECT_EQ(l.lines[i].top, static_cast<std::int32_t>(i) * (h + static_cast<std::int32_t>(c.leading * 20)));
            // Lines join without gaps or overlaps, the carriage return belonging to the line it
            // ends.
            if (i + 1 < l.lines.size()) {
                EXPECT_EQ(l.lines[i].end, l.lines[i + 1].start);
            }
        }
        EXPECT_EQ(l.lines.back().end, spans.text().len());
        EXPECT_TRUE(l.lines.back().boxes.back().is_last);
    }
}

// Huge sizes and many lines saturate instead of wrapping around.
TEST(LayoutMends, PositionsSaturateToTheTwipsRange) {
    TestContext ctx;
    {
        // A size of 1e9 px is 2e10 twips, already beyond INT32_MAX before anything is placed.
        auto spans = FormatSpans::from_text(W("WWWW WWWW\tW"), format("DejaVu Sans", 1e9));
        Layout l = lay_out(ctx, spans, 1000);
        for (const auto& line : l.lines)
            for (const auto& b : line.boxes) {
                // A sum that wrapped around would turn negative and put the right or lower edge
                // before the other one.
                EXPECT_LE(b.bounds.x_min, b.bounds.x_max);
                EXPECT_LE(b.bounds.y_min, b.bounds.y_max);
            }
        EXPECT_EQ(l.bounds.x_max, INT32_MAX);
        EXPECT_GE(l.text_width, 0);
        // Character edges saturate as well.
        for (const auto& line : l.lines)
            for (std::size_t i = line.start; i < line.end; ++i)
                if (auto x = line.char_x_bounds(i)) {
                    EXPECT_LE(x->first, x->second) << i;
                }
    }
    {
        // 127 px lines: 760,000 of them pass the i32 range of Twips.
        std::string text(760000, '\r');
        // The size alone is 2,540 twips, and 760,000 times that stays below INT32_MAX. The test
        // relies on the line height, ascent plus descent, being larger: it takes 2,826 twips a
        // line to get past the limit.
        auto spans = FormatSpans::from_text(W(text), format("DejaVu Sans", 127));
        Layout l = lay_out(ctx, spans, 1000);
        // The last carriage return opens one more, empty line, hence the extra one.
        ASSERT_EQ(l.lines.size(), 760001u);
        // Equal tops are allowed, as lines beyond the limit all sit at INT32_MAX.
        for (std::size_t i = 1; i < l.lines.size(); ++i) ASSERT_LE(l.lines[i - 1].top, l.lines[i].top) << i;
        EXPECT_EQ(l.lines.back().top, INT32_MAX);
        EXPECT_GT(l.text_height, 0);
    }
}

}  // namespace
}  // namespace pennon_text
