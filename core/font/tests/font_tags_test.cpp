/*
 * Tests fonts made from SWF font tags. Most large cases build a tag from a system font with
 * swfbuild, read it back through CompactFont and Font::from_swf_tag_compact, and compare the
 * result with the FontFace of the same file, scaled to the tag's em. Small fonts written by hand
 * cover duplicate codes, surrogates, empty fonts and bounds that must be computed. The rest
 * exercise hulls at the integer limits, glyph bytes that fail to parse, and a DefineFont4 font
 * with cubic outlines.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/common/preparse.hpp"
#include "core/font/font.hpp"
#include "core/font/tests/font_files.hpp"
#include "swfbuild/font_tags.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_font::font_tags_test {
namespace {

using pennon_common::tag_utils::Encoding;
namespace sw = swf::types;

// Chosen so that several pairs kern, such as "AV" and "To", and so that the space covers a glyph
// without an outline.
const std::u32string CHARS = U"AVaTo .,\u00e9Wy";

// Keeps the tag bytes together with the font read from them. The body sits behind a shared
// pointer, so its bytes keep their address when a Made is returned or moved.
struct Made {
    std::shared_ptr<const std::vector<std::uint8_t>> body;
    swfbuild::FontTagMade tag;
    Font font;
};

// Makes a DefineFont2 or DefineFont3 tag holding CHARS and reads it back as a Font. The type is
// applied only on reading, so the same tag can be tried as an embedded or a device font.
Made embed(const testing::FontFile& file, std::uint8_t version, FontType type = FontType::Embedded,
           bool small_text = false) {
    auto data = testing::read_font(file);
    swfbuild::FontTagSpec spec;
    spec.name = file.name;
    spec.chars.assign(CHARS.begin(), CHARS.end());
    spec.version = version;
    spec.small_text = small_text;
    Made m;
    m.tag = swfbuild::define_font_from_file(1, *data, file.index, spec);
    m.body = std::make_shared<const std::vector<std::uint8_t>>(m.tag.body);
    auto read = pennon_common::preparse::CompactFont::read(*m.body, 10, version);
    // EXPECT is used because the ASSERT macros need a function that returns void.
    EXPECT_TRUE(read);
    EXPECT_TRUE(read->has_glyph_data);
    pennon_common::tag_utils::SwfSlice movie{m.body, 10, 0, m.body->size()};
    m.font = Font::from_swf_tag_compact(read->font, movie, Encoding::Utf8, type);
    return m;
}

// DefineFont2 and DefineFont3 made from a font file answer as the file,
// scaled to 1024 or 20480 units per em.
TEST(SwfFont, EmbeddedFromAFontFileMatchesTheFileScaled) {
    auto face = FontFace::open(testing::read_font(testing::DEJAVU_SANS), 0);
    ASSERT_TRUE(face);
    const FontFace& f = **face;
    for (std::uint8_t version : {2, 3}) {
        SCOPED_TRACE(static_cast<int>(version));
        Made m = embed(testing::DEJAVU_SANS, version);
        const Font& font = m.font;
        const double em = version == 3 ? 20480.0 : 1024.0;
        // DejaVu Sans has 2048 units per em, so k is 0.5 for version 2 and 10 for version 3.
        const double k = em / f.scale;
        // Halves round away from zero: the ascent 1901 becomes 950.5 and then 951 in version 2,
        // and 19010 in version 3. The expected values only match if the tag was rounded the same
        // way.
        auto scaled = [&](double v) { return static_cast<std::int32_t>(std::lround(v * k)); };
        EXPECT_EQ(font.glyph_source(), GlyphSource::Memory);
        EXPECT_EQ(font.scale(), static_cast<float>(em));
        EXPECT_TRUE(font.has_layout);
        EXPECT_EQ(font.metrics().ascent, scaled(f.ascender));
        EXPECT_EQ(font.metrics().descent, scaled(f.descender));
        EXPECT_EQ(font.descriptor.name, "DejaVu Sans");
        ASSERT_EQ(font.glyphs().size(), CHARS.size());
        for (char32_t c : CHARS) {
            SCOPED_TRACE(static_cast<std::uint32_t>(c));
            auto g = font.get_glyph_for_char(c);
            ASSERT_TRUE(g);
            auto source = f.get_glyph(c);
            ASSERT_TRUE(source);
            EXPECT_EQ(g->advance, scaled(source->advance));
            auto* swf_glyph = g->swf_shape();
            // Asserted because the pointer is dereferenced just below.
            ASSERT_TRUE(swf_glyph);
            // Bytes of the movie until first used.
            EXPECT_EQ(swf_glyph->state(), SwfGlyphOrShape::State::Compact);
            // This call parses the bytes and changes the stored state, so the Compact check has to
            // come before it and the Shape check after.
            auto [shape, hull] = swf_glyph->shape_and_hull(g->bounds);
            EXPECT_EQ(swf_glyph->state(), SwfGlyphOrShape::State::Shape);
            ASSERT_TRUE(shape);
            // A blank glyph has no source box to compare with; its advance and states have been
            // checked by now.
            if (!source->path()) continue;
            const auto& b = source->path()->bounds;
            EXPECT_EQ(shape->shape_bounds.x_min.get(), scaled(b.x_min.get()));
            EXPECT_EQ(shape->shape_bounds.x_max.get(), scaled(b.x_max.get()));
            EXPECT_EQ(shape->shape_bounds.y_min.get(), scaled(b.y_min.get()));
            EXPECT_EQ(shape->shape_bounds.y_max.get(), scaled(b.y_max.get()));
            // In these glyphs no control point lies outside the outline's box, so hull and bounds
            // agree. EdgeCases below has a curve where they differ.
            EXPECT_EQ(hull, shape->shape_bounds);
            EXPECT_EQ(shape->flags.bits, 5);
        }
        // Counts pairs with a nonzero expected offset, because a font that lost all its kerning
        // would otherwise still agree on every pair that is zero.
        std::size_t kerned = 0;
        for (char32_t l : CHARS)
            for (char32_t r : CHARS) {
                // The product is rounded per pair, with the same k as the metrics and advances.
                const auto want = scaled(f.get_kerning_offset(l, r));
                EXPECT_EQ(font.get_kerning_offset(l, r), want)
                    << static_cast<std::uint32_t>(l) << "," << static_cast<std::uint32_t>(r);
                kerned += want != 0;
            }
        EXPECT_GT(kerned, 3u);
        EXPECT_TRUE(font.has_kerning_info());
    }
}

// Codes are 16 bits: U+10041 is not "A", in glyphs or in kerning.
TEST(SwfFont, CharactersAboveTheBmpHaveNoGlyphOrKerning) {
    // Cut to 16 bits, U+10041 would become 0x0041, "A", and U+10056 would become 0x0056, "V".
    Made m = embed(testing::DEJAVU_SANS, 3);
    ASSERT_TRUE(m.font.get_glyph_for_char(U'A'));
    EXPECT_FALSE(m.font.get_glyph_for_char(U'\U00010041'));
    EXPECT_FALSE(m.font.has_glyph_for_char(U'\U00010041'));
    // The plain pair must kern, or the zeros expected below would prove nothing.
    ASSERT_NE(m.font.get_kerning_offset(U'A', U'V'), 0);
    EXPECT_EQ(m.font.get_kerning_offset(U'\U00010041', U'V'), 0);
    EXPECT_EQ(m.font.get_kerning_offset(U'A', U'\U00010056'), 0);
}

TEST(SwfFont, SmallTextIsKeptForEmbeddedFontsOnly) {
    EXPECT_TRUE(embed(testing::DEJAVU_SANS, 3, FontType::Embedded, true).font.small_text);
    // The tag has the flag set here too; it is the Device type that makes the font drop it.
    EXPECT_FALSE(embed(testing::DEJAVU_SANS, 3, FontType::Device, true).font.small_text);
}

// A style change that only moves the pen, to an absolute position and not by a delta.
sw::ShapeRecord move(std::int32_t x, std::int32_t y) {
    sw::StyleChangeData d;
    d.move_to = swf::Point<swf::Twips>{swf::Twips{x}, swf::Twips{y}};
    return sw::ShapeRecord{sw::StyleChange{sw::Box<sw::StyleChangeData>(d)}};
}
// Deltas from the current pen position.
sw::ShapeRecord line(std::int32_t dx, std::int32_t dy) {
    return sw::ShapeRecord{sw::StraightEdge{{swf::Twips{dx}, swf::Twips{dy}}}};
}
// The control point is relative to the pen and the anchor is relative to the control point, so
// curve(50, -400, 50, 400) from (0, 0) ends at (100, 0).
sw::ShapeRecord curve(std::int32_t cx, std::int32_t cy, std::int32_t ax, std::int32_t ay) {
    return sw::ShapeRecord{sw::CurvedEdge{{swf::Twips{cx}, swf::Twips{cy}}, {swf::Twips{ax}, swf::Twips{ay}}}};
}

// Sets the least a tag needs. Version 2 is what gives these fonts a scale of 1024.
sw::SwfFont hand_font(std::vector<sw::Glyph> glyphs) {
    sw::SwfFont f;
    f.version = 2;
    f.id = 7;
    f.glyphs = std::move(glyphs);
    return f;
}

TEST(SwfFont, EdgeCases) {
    const pennon_common::tag_utils::SwfSlice none;
    // No glyphs: an empty font, whatever the layout said.
    auto empty_tag = hand_font({});
    empty_tag.layout = sw::SwfFontLayout{100, 20, 3, {}};
    auto empty = Font::from_swf_tag_compact(empty_tag, none, Encoding::Utf8, FontType::Embedded);
    EXPECT_EQ(empty.glyph_source(), GlyphSource::Empty);
    // The layout flag still follows the tag, while scale and metrics are those of an empty font.
    EXPECT_TRUE(empty.has_layout);
    EXPECT_EQ(empty.scale(), 1.0f);
    EXPECT_EQ(empty.metrics().ascent, 0);
    EXPECT_FALSE(empty.get_glyph_for_char(U'A'));
    EXPECT_EQ(empty.get_kerning_offset(U'A', U'V'), 0);

    // Two glyphs of one code: the later one is found; a surrogate code stands for U+FFFD.
    auto f = Font::from_swf_tag_compact(
        hand_font({sw::Glyph{{}, 'A', 10, {}}, sw::Glyph{{}, 'A', 20, {}}, sw::Glyph{{}, 0xD800, 30, {}}}), none,
        Encoding::Utf8, FontType::Embedded);
    // Both glyphs with code "A" stay in the list; only the lookup by character prefers the later
    // one, recognised by its advance of 20.
    EXPECT_EQ(f.glyphs().size(), 3u);
    EXPECT_EQ(f.get_glyph_for_char(U'A')->advance, 20);
    EXPECT_EQ(f.get_glyph_for_char(0xD800)->character, U'\uFFFD');
    EXPECT_EQ(f.scale(), 1024.0f);

    // Bounds of a single point are computed from the outline; the hull holds
    // the curve's control point.
    sw::Glyph g{{move(0, 0), curve(50, -400, 50, 400), line(-100, 0)},
                'C',
                100,
                swf::Rectangle<swf::Twips>{swf::Twips{5}, swf::Twips{5}, swf::Twips{5}, swf::Twips{5}}};
    auto c = Font::from_swf_tag_compact(hand_font({g}), none, Encoding::Utf8, FontType::Embedded);
    auto glyph = c.get_glyph_for_char(U'C');
    ASSERT_TRUE(glyph);
    // Records given already parsed start in the Glyph state, not as Compact bytes.
    EXPECT_EQ(glyph->swf_shape()->state(), SwfGlyphOrShape::State::Glyph);
    auto [shape, hull] = glyph->swf_shape()->shape_and_hull(glyph->bounds);
    EXPECT_EQ(shape->shape_bounds.x_max.get(), 100);
    EXPECT_GT(shape->shape_bounds.y_min.get(), -400);  // the curve's extreme, not its control point
    EXPECT_EQ(hull.y_min.get(), -400);
    EXPECT_EQ(hull.x_max.get(), 100);
}

// Edge deltas add in 64 bits and stop at the Twips range.
TEST(SwfFont, HullsSaturateInsteadOfOverflowing) {
    const swf::Rectangle<swf::Twips> start{swf::Twips{0}, swf::Twips{0}, swf::Twips{0}, swf::Twips{0}};
    // The pen starts 10 short of both limits. The line would carry it 990 past each, so x is held
    // at INT32_MAX and y at INT32_MIN.
    auto hull =
        glyph_hull({move(INT32_MAX - 10, INT32_MIN + 10), line(1000, -1000), curve(1000, 1000, -1000, 0)}, start);
    EXPECT_EQ(hull.x_max.get(), INT32_MAX);
    EXPECT_EQ(hull.y_min.get(), INT32_MIN);
    // Zero comes from the start rectangle, which the hull only extends. A wrapped x would be far
    // below zero and show up here.
    EXPECT_EQ(hull.x_min.get(), 0);
}

TEST(SwfFont, CompactBytesThatNoLongerParseDrawNothing) {
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0x10, 0xFF});
    pennon_common::tag_utils::SwfSlice slice{bytes, 10, 0, bytes->size()};
    auto g = SwfGlyphOrShape::compact(slice);
    // Created before the bytes are parsed, since the message is written during shape_and_hull.
    pennon::testing::LogLines log("pennon_core::font");
    auto [shape, hull] = g.shape_and_hull(std::nullopt);
    // The caller still gets a shape, with no records in it, so a null check is not what signals
    // the failure.
    ASSERT_TRUE(shape);
    EXPECT_TRUE(shape->shape.empty());
    EXPECT_EQ(log.starting("Glyph shape no longer parses: ").size(), 1u);
}

// A DefineFont4 file is a font of its face.
TEST(SwfFont, DefineFont4IsAFontFileFont) {
    auto data = testing::read_font(testing::NOTO_SANS_CJK);
    auto body = swfbuild::define_font_4(3, "Noto", false, false, *data);
    // The tag carries the whole font file plus its own fields. The font below is opened from the
    // file data directly.
    EXPECT_GT(body.size(), data->size());
    auto font = Font::from_font_file(FontDescriptor::from_parts("Noto", false, false), data, 0, FontType::EmbeddedCFF);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->type, FontType::EmbeddedCFF);
    EXPECT_EQ(font->scale(), 1000.0f);
    auto g = font->get_glyph_for_char(U'\u3042');
    ASSERT_TRUE(g);
    ASSERT_TRUE(g->path());
    // This font stores CFF outlines, whose curves are cubic, unlike the quadratic ones of
    // TrueType. Finding one shows that they reach the path as cubics.
    bool cubic = false;
    for (const auto& cmd : g->path()->commands) cubic |= cmd.op == GlyphPath::Op::CubicTo;
    EXPECT_TRUE(cubic);
}

}  // namespace
}  // namespace pennon_font::font_tags_test
