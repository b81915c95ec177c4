// Static text placed by a timeline, with its fonts made from system font
// files: the characters its glyphs stand for, the snapshot of a clip's
// texts, and point tests that hit only the glyphs' outlines.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "core/display/static_text.hpp"
#include "core/timeline/tests/harness.hpp"
#include "swfbuild/font_tags.hpp"
#include "swfbuild/text_tags.hpp"
#include "wstr/utf8.hpp"

namespace pennon_timeline::static_text_test {
namespace {

using namespace testing;

using Bytes = std::vector<std::uint8_t>;
using pennon_display::Point;

Bytes font_file(const char* name) {
    std::ifstream in(std::string("/usr/share/fonts/truetype/dejavu/") + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

Point pt(double x, double y) {
    return Point{swf::Twips{static_cast<std::int32_t>(std::lround(x))},
                 swf::Twips{static_cast<std::int32_t>(std::lround(y))}};
}

constexpr std::uint16_t kHeight = 2000;
constexpr std::int32_t kBaseline = 1600;

// Where a glyph of a font tag lands in text space: its outline in tag units
// scaled to the record's height, from the pen at (x, baseline).
struct Placed {
    double x0, x1, y0, y1;
    double cx() const { return (x0 + x1) / 2; }
    double cy() const { return (y0 + y1) / 2; }
};
Placed placed(const swfbuild::FontTagGlyph& g, double em, double pen_x, double baseline) {
    double s = kHeight / em;
    return {pen_x + g.bounds.x_min * s, pen_x + g.bounds.x_max * s, baseline + g.bounds.y_min * s,
            baseline + g.bounds.y_max * s};
}
std::int32_t advance(const swfbuild::FontTagGlyph& g, double em) {
    return static_cast<std::int32_t>(std::lround(g.advance * kHeight / em));
}

// The movie: DejaVu Sans as DefineFont3 (I, o), DejaVu Serif as DefineFont2
// (I), DejaVu Sans again as DefineFont4, and texts that use them.
struct TextMovie {
    swfbuild::FontTagMade sans, serif;
    swfbuild::MovieBuilder mb{10};
    // Pens of the texts' glyphs in text space.
    std::int32_t sans_i_adv = 0, serif_i_adv = 0;

    TextMovie() {
        auto sans_file = font_file("DejaVuSans.ttf");
        auto serif_file = font_file("DejaVuSerif.ttf");
        EXPECT_FALSE(sans_file.empty());
        EXPECT_FALSE(serif_file.empty());
        sans = swfbuild::define_font_from_file(1, sans_file, 0, {.name = "Sans", .chars = {U'I', U'o'}, .version = 3});
        serif = swfbuild::define_font_from_file(2, serif_file, 0, {.name = "Serif", .chars = {U'I'}, .version = 2});
        EXPECT_EQ(sans.glyphs.size(), 2u);
        EXPECT_EQ(serif.glyphs.size(), 1u);
        sans_i_adv = advance(sans.glyphs[0], 20480);
        serif_i_adv = advance(serif.glyphs[0], 1024);
        mb.raw(75, sans.body, true).raw(48, serif.body, true);
        mb.raw(91, swfbuild::define_font_4(4, "Sans4", false, false, sans_file), true);

        const swfbuild::Rect bounds{0, 9000, 0, 5000};
        using swfbuild::TextGlyph;
        // A record naming its font and height, moving the pen where given.
        auto record = [](std::uint16_t font, std::uint16_t height, std::optional<std::int16_t> x,
                         std::optional<std::int16_t> y, std::vector<TextGlyph> glyphs) {
            swfbuild::TextRecordSpec r;
            r.font_id = font;
            r.height = height;
            r.x_offset = x;
            r.y_offset = y;
            r.glyphs = std::move(glyphs);
            return r;
        };
        // "Io" in Sans on the first line; on the second, Serif "I", a glyph
        // the font lacks (far advance), and "I" again.
        const std::vector<swfbuild::TextRecordSpec> two_lines = {
            record(1, kHeight, 0, kBaseline, {{0, sans_i_adv}, {1, advance(sans.glyphs[1], 20480)}}),
            record(2, kHeight, 0, 2 * kBaseline, {{0, serif_i_adv}, {50, 3000}, {0, serif_i_adv}}),
        };
        mb.raw(11, swfbuild::define_text(1, 10, bounds, swfbuild::Matrix::translate(500, 0), two_lines));
        // The same with advanced rendering.
        mb.raw(33, swfbuild::define_text(2, 14, bounds, swfbuild::Matrix::translate(500, 0), two_lines));
        mb.raw(74, swfbuild::csm_text_settings(14, true, 1, 0.0f, 0.0f));
        // A font the library lacks, and a font file's font whose glyphs are not the movie's.
        mb.raw(11, swfbuild::define_text(1, 11, bounds, {}, {record(9, kHeight, {}, kBaseline, {{0, 100}})}));
        mb.raw(11, swfbuild::define_text(1, 12, bounds, {}, {record(4, kHeight, {}, kBaseline, {{0, 100}})}));
        // "I" at 0, an "I" of height 0, an "I" at 3000.
        mb.raw(11, swfbuild::define_text(1, 13, bounds, {},
                                         {record(1, kHeight, 0, kBaseline, {{0, 0}}), record(1, 0, 1500, {}, {{0, 0}}),
                                          record(1, kHeight, 3000, {}, {{0, 0}})}));
        mb.place(place(1, 10, 1000, 1000)).place(place(2, 11, 1000, 1000)).place(place(3, 12, 1000, 1000));
        mb.place(place(4, 13, 1000, 20000)).place(place(5, 14, 20000, 1000));
        mb.show_frame().end();
    }
};

DisplayObject at(const DisplayObject& clip, std::int32_t depth) {
    return *pennon_display::container_of(clip)->child_at_depth(depth);
}

std::string utf8(const pennon_wstr::WString& s) {
    return pennon_wstr::WStrToUtf8(s.as_wstr()).to_utf8_lossy().into_string();
}

TEST(StaticText, TextsAnswerTheCharactersOfTheirFontsGlyphs) {
    TextMovie m;
    TimelinePlayer tp(m.mb);
    tp.tick();
    tp.run([&](UpdateContext& ctx) {
        auto root = tp.root();
        struct Case {
            std::int32_t depth;
            std::optional<std::string> chars;
        } cases[] = {
            {1, "IoII"},        // the glyph the font lacks adds nothing
            {2, std::nullopt},  // its font is missing
            {3, std::nullopt},  // its font's glyphs come from a font file
            {4, "III"},         // a record of height 0 still has its characters
            {5, "IoII"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.depth);
            auto chars = pennon_display::static_text_chars(ctx, at(root, c.depth));
            ASSERT_EQ(chars.has_value(), c.chars.has_value());
            if (chars) {
                EXPECT_EQ(utf8(*chars), *c.chars);
            }
        }

        auto snap = pennon_display::TextSnapshot::make(ctx, root);
        ASSERT_EQ(snap->entries().size(), 3u);
        EXPECT_EQ(snap->entries()[1].first, 4u);
        EXPECT_EQ(snap->entries()[2].first, 7u);
        EXPECT_EQ(snap->entries()[1].text.gc().get(), at(root, 4).gc().get());
        EXPECT_EQ(snap->total_len(), 11u);
        EXPECT_EQ(utf8(snap->get_text(0, 100, true)), "IoII\nIII\nIoII");
        EXPECT_EQ(utf8(snap->get_text(3, 5, true)), "I\nI");
        EXPECT_EQ(utf8(snap->get_text(3, 5, false)), "II");
    });
}

TEST(StaticText, TextsAreHitOnlyWhereTheirGlyphsAre) {
    TextMovie m;
    TimelinePlayer tp(m.mb);
    tp.tick();
    // Stage points of the text at depth 1: placed at (1000, 1000), its
    // text matrix moves it 500 to the right.
    const double ox = 1500, oy = 1000;
    const auto sans_i = placed(m.sans.glyphs[0], 20480, 0, kBaseline);
    const auto sans_o = placed(m.sans.glyphs[1], 20480, m.sans_i_adv, kBaseline);
    const auto serif_second_i = placed(m.serif.glyphs[0], 1024, m.serif_i_adv, 2 * kBaseline);
    // Between the I and the o, on the line's middle.
    const double gap_x = (sans_i.x1 + sans_o.x0) / 2;
    ASSERT_LT(sans_i.x1 + 20, sans_o.x0 - 20) << "the glyphs leave a gap";
    tp.run([&](UpdateContext& ctx) {
        auto root = tp.root();
        auto text = at(root, 1);
        struct Case {
            const char* what;
            Point p;
            bool hit;
        } cases[] = {
            {"the I's stem", pt(ox + sans_i.cx(), oy + sans_i.cy()), true},
            {"between I and o", pt(ox + gap_x, oy + sans_i.cy()), false},
            {"inside the o's hole", pt(ox + sans_o.cx(), oy + sans_o.cy()), false},
            {"on the o's ring", pt(ox + sans_o.x0 + 40, oy + sans_o.cy()), true},
            {"left of the o, inside its box's corner", pt(ox + sans_o.x0 + 10, oy + sans_o.y0 + 10), false},
            {"the serif I after the missing glyph", pt(ox + serif_second_i.cx(), oy + serif_second_i.cy()), true},
            {"where the missing glyph's advance would have put it",
             pt(ox + serif_second_i.cx() + 3000 - m.serif_i_adv, oy + serif_second_i.cy()), false},
            {"without the text matrix", pt(1000 + sans_i.cx(), oy + sans_i.cy()), false},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(pennon_display::hit_test_shape(ctx, text, c.p, 0), c.hit);
        }
        // Each of these points lies inside the text's bounds.
        auto b = pennon_display::bounds_with_transform(text, pennon_display::local_to_global_matrix(text),
                                                       pennon_display::BoundsMode::Content);
        for (const auto& c : cases) EXPECT_TRUE(pennon_display::rect_contains(b, c.p)) << c.what;

        // The texts follow their placement: moved 100 to the right, the I's
        // right edge is hit 50 past where it was.
        auto moved = pennon_display::local_to_global_matrix(text);
        EXPECT_FALSE(pennon_display::hit_test_shape(ctx, text, pt(ox + sans_i.x1 + 50, oy + sans_i.cy()), 0));
        moved.tx = swf::Twips{moved.tx.get() + 100};
        pennon_display::set_matrix(text, moved);
        EXPECT_TRUE(pennon_display::hit_test_shape(ctx, text, pt(ox + sans_i.x1 + 50, oy + sans_i.cy()), 0));

        // Advanced rendering: the bounds decide, gaps and holes included.
        auto advanced = at(root, 5);
        const double ax = 20500, ay = 1000;
        EXPECT_TRUE(pennon_display::hit_test_shape(ctx, advanced, pt(ax + gap_x, ay + sans_i.cy()), 0));
        EXPECT_TRUE(pennon_display::hit_test_shape(ctx, advanced, pt(ax + sans_o.cx(), ay + sans_o.cy()), 0));

        // A missing font is never hit, nor are a font file's glyphs.
        for (std::int32_t depth : {2, 3})
            EXPECT_FALSE(
                pennon_display::hit_test_shape(ctx, at(root, depth), pt(1000 + sans_i.cx(), oy + sans_i.cy()), 0))
                << depth;

        // A record of height 0 ends the test at its glyph: the I before it is
        // hit, the I after it never.
        auto flat = at(root, 4);
        const double fy = 20000;
        EXPECT_TRUE(pennon_display::hit_test_shape(ctx, flat, pt(1000 + sans_i.cx(), fy + sans_i.cy()), 0));
        EXPECT_FALSE(pennon_display::hit_test_shape(ctx, flat, pt(1000 + 3000 + sans_i.cx(), fy + sans_i.cy()), 0));
    });
}

// A DefineFont carries outlines only, so with no DefineFontInfo its glyphs
// stand for U+0000; its outlines still serve the hit test.
TEST(StaticText, DefineFontGlyphsWithoutCodesAnswerNul) {
    swfbuild::MovieBuilder mb{10};
    // Two squares of half an em, the second to the right of its pen.
    auto square = [](std::int32_t x) {
        swfbuild::ShapeBuilder g(1, 0);
        g.move_to(x, -512).fill1(1).line_to(512, 0).line_to(0, 512).line_to(-512, 0).line_to(0, -512);
        return g.glyph();
    };
    const Bytes first = square(0), second = square(512);
    swfbuild::ByteWriter font;
    font.u16(3).u16(4).u16(static_cast<std::uint16_t>(4 + first.size())).bytes(first).bytes(second);
    mb.raw(10, font.data(), true);
    swfbuild::TextRecordSpec r;
    r.font_id = 3;
    r.height = kHeight;
    r.x_offset = 0;
    r.y_offset = kBaseline;
    // The third glyph is one the font lacks.
    r.glyphs = {{0, 1500}, {1, 1500}, {7, 1500}};
    mb.raw(11, swfbuild::define_text(1, 20, swfbuild::Rect{0, 9000, 0, 5000}, {}, {r}));
    mb.place(place(1, 20, 0, 0)).show_frame().end();
    TimelinePlayer tp(mb);
    tp.tick();
    tp.run([&](UpdateContext& ctx) {
        auto root = tp.root();
        auto text = at(root, 1);
        auto chars = pennon_display::static_text_chars(ctx, text);
        ASSERT_TRUE(chars.has_value());
        EXPECT_EQ(utf8(*chars), std::string(2, '\0'));
        auto snap = pennon_display::TextSnapshot::make(ctx, root);
        ASSERT_EQ(snap->entries().size(), 1u);
        EXPECT_EQ(snap->total_len(), 2u);
        EXPECT_EQ(utf8(snap->get_text(1, 2, false)), std::string(1, '\0'));
        // Half an em at height 2000 is 1000 twips: the first square spans
        // 0..1000 above the baseline, the second 2500..3500.
        EXPECT_TRUE(pennon_display::hit_test_shape(ctx, text, pt(500, kBaseline - 500), 0));
        EXPECT_FALSE(pennon_display::hit_test_shape(ctx, text, pt(1700, kBaseline - 500), 0));
        EXPECT_TRUE(pennon_display::hit_test_shape(ctx, text, pt(3000, kBaseline - 500), 0));
    });
}

}  // namespace
}  // namespace pennon_timeline::static_text_test
