/*
 * Checks FontFace, and Font built on it, against an independent reading of the same font files.
 * For the agreement tests, font_oracle runs fontTools on a file and FontFace::open parses the
 * bytes from read_font, then metrics, glyphs and kerning are compared value by value in font
 * units. Other tests cover glyph reuse and release, refusal of bad data, and the metrics a Font
 * takes over from its face. The system fonts and the Python script must be present for the tests
 * to pass.
 */
#include "core/font/font_face.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/font/font.hpp"
#include "core/font/tests/font_files.hpp"

namespace pennon_font::font_face_test {
namespace {

using testing::font_oracle;
using testing::FontFile;
using testing::read_font;

// Printable ASCII gives 95 characters (0x20 to 0x7E) and the list adds 11 from other scripts, the
// private use area and beyond 16 bits. A font need not have them all: the oracle sorts each into
// glyphs or missing, and both outcomes are tested.
std::vector<char32_t> sample_chars() {
    std::vector<char32_t> out;
    for (char32_t c = 0x20; c < 0x7F; ++c) out.push_back(c);
    for (char32_t c : {U'\u00e9', U'\u00df', U'\u0416', U'\u03a9', U'\u4e2d', U'\u6587', U'\u3042', U'\uac00',
                       U'\U0001F600', U'\uE000', U'\uFFFD'})
        out.push_back(c);
    return out;
}

// Metrics, advances and outline boxes of system fonts equal fontTools' reading.
TEST(FontFace, SystemFontsAgreeWithFontTools) {
    for (const FontFile& file :
         {testing::DEJAVU_SANS, testing::DEJAVU_SERIF, testing::LIBERATION_SANS, testing::NOTO_SANS_CJK}) {
        SCOPED_TRACE(file.name);
        const auto chars = sample_chars();
        const auto oracle = font_oracle(file, chars);
        // Without this stop a failed script would leave both oracle lists empty, and the loops
        // below would pass without checking anything.
        ASSERT_TRUE(oracle.ran) << "fontTools did not read " << file.path;
        auto face = FontFace::open(read_font(file), file.index);
        ASSERT_TRUE(face) << fmt::format("{}", face.error());
        const FontFace& f = **face;
        EXPECT_EQ(f.scale, static_cast<float>(oracle.upem));
        EXPECT_EQ(f.ascender, oracle.ascender);
        // The face keeps the descender as a distance below the baseline, while fontTools reports
        // it as a negative height, hence the sign change.
        EXPECT_EQ(f.descender, -oracle.descender);
        EXPECT_EQ(f.leading, oracle.line_gap);
        for (char32_t c : oracle.missing) {
            EXPECT_FALSE(f.get_glyph(c)) << static_cast<std::uint32_t>(c);
            // Asked once, remembered as none.
            auto cached = f.cached_glyph_id(c);
            // The outer optional says the character has been looked up, the inner one whether a
            // glyph was found, so a remembered miss differs from a character not yet asked for.
            ASSERT_TRUE(cached);
            EXPECT_FALSE(*cached);
            EXPECT_FALSE(f.get_glyph(c));
        }
        for (const auto& [c, want] : oracle.glyphs) {
            SCOPED_TRACE(static_cast<std::uint32_t>(c));
            EXPECT_EQ(f.glyph_id(c), want.gid);
            auto g = f.get_glyph(c);
            ASSERT_TRUE(g);
            EXPECT_EQ(g->advance, want.advance);
            EXPECT_EQ(g->character, c);
            const GlyphPath* path = g->path();
            // A glyph with no outline, such as the space, must have a null path rather than an
            // empty one.
            ASSERT_EQ(path != nullptr, want.has_box);
            if (!path) continue;
            // Our outline has y pointing down.
            EXPECT_EQ(path->bounds.x_min.get(), want.x_min);
            EXPECT_EQ(path->bounds.x_max.get(), want.x_max);
            // Flipping y also swaps the ends: a box from -10 to 700 with y up becomes -700 to 10
            // here.
            EXPECT_EQ(path->bounds.y_min.get(), -want.y_max);
            EXPECT_EQ(path->bounds.y_max.get(), -want.y_min);
            // The same character gives the same shared glyph.
            EXPECT_EQ(f.get_glyph(c).get(), g.get());
        }
    }
}

// Every pair of DejaVu Sans's 'kern' table, read from the table bytes.
TEST(FontFace, EveryKerningPairOfDejaVuSans) {
    const auto oracle = font_oracle(testing::DEJAVU_SANS, {});
    ASSERT_TRUE(oracle.ran);
    // Guards against an oracle that ran but listed few or no pairs, which would make the count
    // below meaningless.
    ASSERT_GT(oracle.kerning.size(), 1000u);
    auto face = FontFace::open(read_font(testing::DEJAVU_SANS), 0);
    ASSERT_TRUE(face);
    EXPECT_TRUE((*face)->might_have_kerning());
    // Mismatches are counted so that a broken table gives one failure instead of thousands. A pair
    // the lookup does not find counts too, since an empty optional differs from any value.
    std::size_t differ = 0;
    for (const auto& [l, r, v] : oracle.kerning)
        if ((*face)->kern_table().lookup(l, r) != v) ++differ;
    EXPECT_EQ(differ, 0u);
    // Through characters: "A" and "V" kern in DejaVu Sans.
    const auto a = (*face)->glyph_id(U'A');
    const auto v = (*face)->glyph_id(U'V');
    ASSERT_TRUE(a && v);
    std::int32_t want = 0;
    for (const auto& [l, r, value] : oracle.kerning)
        if (l == *a && r == *v) want = value;
    EXPECT_NE(want, 0);
    EXPECT_EQ((*face)->get_kerning_offset(U'A', U'V'), want);
    // A character without a glyph kerns by zero instead of failing.
    EXPECT_EQ((*face)->get_kerning_offset(U'A', U'\U0010FFFD'), 0);
}

TEST(FontFace, GlyphsLetGoAreBuiltAgain) {
    // The order of the two releases matters: the first forgets which glyphs were asked for, and
    // the second drops those not requested in between.
    auto face = FontFace::open(read_font(testing::DEJAVU_SANS), 0);
    ASSERT_TRUE(face);
    FontFace& f = **face;
    auto a = f.get_glyph(U'A');
    auto space = f.get_glyph(U' ');
    ASSERT_TRUE(a && space);
    EXPECT_EQ(space->path(), nullptr);
    EXPECT_GT(space->advance, 0);
    // Handed out since the last release: kept.
    EXPECT_EQ(f.release_unused_glyphs(), 0u);
    // Not asked for since: both go; the next request builds "A" anew.
    EXPECT_EQ(f.release_unused_glyphs(), 2u);
    auto again = f.get_glyph(U'A');
    ASSERT_TRUE(again);
    // The old pointer is still held in a, so its address cannot be reused and a different address
    // proves a new glyph.
    EXPECT_NE(again.get(), a.get());
    EXPECT_EQ(again->advance, a->advance);
}

TEST(FontFace, UnreadableDataIsRefused) {
    auto junk = pennon::shared_bytes(std::vector<std::uint8_t>(64, 0x41));
    auto r = FontFace::open(junk, 0);
    ASSERT_FALSE(r);
    EXPECT_FALSE(fmt::format("{}", r.error()).empty());
    // The file is readable but holds a single face, so index 1 is out of range.
    EXPECT_FALSE(FontFace::open(read_font(testing::DEJAVU_SANS), 1));
}

TEST(Font, FromFontFileCarriesTheFacesMetrics) {
    auto font = Font::from_font_file(FontDescriptor::from_parts("DejaVu Sans", false, false),
                                     read_font(testing::DEJAVU_SANS), 0, FontType::Device);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->glyph_source(), GlyphSource::FontFace);
    // Fixed numbers in the font's own units; the descent is positive, as in the face.
    EXPECT_EQ(font->scale(), 2048.0f);
    EXPECT_EQ(font->metrics().ascent, 1901);
    EXPECT_EQ(font->metrics().descent, 483);
    EXPECT_TRUE(font->has_layout);
    EXPECT_TRUE(font->has_kerning_info());
    EXPECT_TRUE(font->get_glyph_for_char(U'A'));
    EXPECT_TRUE(font->get_glyph_for_char(U'A').shared());
    EXPECT_FALSE(font->get_glyph_for_char(U'\U0010FFFD'));
}

}  // namespace
}  // namespace pennon_font::font_face_test
