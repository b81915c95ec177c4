// Fonts, morph shapes and filters.
#include <gtest/gtest.h>

#include <cmath>

#include "swf/read.hpp"
#include "swf/tests/support/log_capture.hpp"
#include "swf/types/filter.hpp"
#include "swf/types/font.hpp"
#include "swf/types/morph_shape.hpp"
#include "swfbuild/swf_builder.hpp"

namespace font_morph_filter_test {

namespace {

using namespace swf::types;
using swf::read::Reader;
using swfbuild::Bytes;
using swfbuild::ByteWriter;

// A DefineFont2/3 body with the given glyph outlines and codes.
struct FontSpec {
    // Decides the layout of the body: the width of the offsets, the width of the codes in the code
    // table and kerning pairs, and whether a layout block follows.
    std::uint8_t flags = 0;
    std::uint8_t language = 1;
    Bytes name = {'F', 'o', 'o'};
    std::vector<Bytes> glyphs;
    // Must have one entry per glyph for a well-formed body; the writer does not check this, and it
    // skips the codes altogether when there are no glyphs.
    std::vector<std::uint16_t> codes;
    bool layout_advances = true;
    // False ends the body after the advances. It also leaves out the kerning and the stray byte,
    // which are written after the bounds.
    bool layout_bounds = true;
    // Left code, right code and adjustment. An empty list writes no count at all, not a count of
    // zero.
    std::vector<std::array<std::int32_t, 3>> kerning;
    // Adds one byte where a two-byte kerning count would begin, so it has an effect on the reader
    // just when the kerning list is empty.
    bool stray_byte = false;
};

Bytes font_body(const FontSpec& s) {
    ByteWriter w;
    w.u16(5).u8(s.flags).u8(s.language).u8(static_cast<std::uint8_t>(s.name.size())).bytes(s.name);
    w.u16(static_cast<std::uint16_t>(s.glyphs.size()));
    bool wide_offsets = s.flags & FontFlag::HAS_WIDE_OFFSETS;
    bool wide_codes = s.flags & FontFlag::HAS_WIDE_CODES;
    std::size_t n = s.glyphs.size();
    // One entry per glyph and one more for the code table. Offsets count from the start of this
    // table, so three glyphs put the first outline at 4 * 2 = 8 with narrow offsets and 4 * 4 = 16
    // with wide ones.
    std::size_t table = (n + 1) * (wide_offsets ? 4 : 2);
    std::size_t off = table;
    auto put = [&](std::size_t v) { wide_offsets ? w.u32(std::uint32_t(v)) : w.u16(std::uint16_t(v)); };
    if (n > 0) {
        for (const auto& g : s.glyphs) put(off), off += g.size();
        // After the loop the running offset is the end of the last outline, which is where the
        // code table starts.
        put(off);
        for (const auto& g : s.glyphs) w.bytes(g);
        for (auto c : s.codes) wide_codes ? w.u16(c) : w.u8(std::uint8_t(c));
    } else {
        // A font without glyphs still gets the code table's offset entry here, with value 0.
        put(0);
    }
    if (s.flags & FontFlag::HAS_LAYOUT) {
        // Ascent, descent and leading. Leading is signed, and the negative value checks that.
        w.u16(900).u16(200).i16(-30);
        if (s.layout_advances)
            for (std::size_t i = 0; i < n; ++i) w.u16(std::uint16_t(100 + i));
        if (s.layout_bounds) {
            // The right edge is 10 times the glyph's index, so a bound attached to the wrong glyph
            // is noticed.
            for (std::size_t i = 0; i < n; ++i) w.rect({0, std::int32_t(10 * i), -5, 5});
            if (!s.kerning.empty()) {
                w.u16(std::uint16_t(s.kerning.size()));
                for (auto [l, r, a] : s.kerning) {
                    // Kerning codes have the same width as the code table's entries, while the
                    // adjustment stays 16 bits wide.
                    wide_codes ? w.u16(std::uint16_t(l)) : w.u8(std::uint8_t(l));
                    wide_codes ? w.u16(std::uint16_t(r)) : w.u8(std::uint8_t(r));
                    w.i16(std::int16_t(a));
                }
            }
            if (s.stray_byte) w.u8(1);
        }
    }
    return w.take();
}

Bytes square_glyph(std::int32_t size) {
    swfbuild::ShapeBuilder g(1, 0);
    // One style change and four edges that close the square: the five shape records the tests
    // count, with the first edge at index 1.
    g.move_to(0, 0).fill1(1).line_to(size, 0).line_to(0, size).line_to(-size, 0).line_to(0, -size);
    return g.glyph();
}

TEST(Font, GlyphsCodesLayoutAndKerningInBothWidths) {
    for (std::uint8_t wide : {0, FontFlag::HAS_WIDE_OFFSETS | FontFlag::HAS_WIDE_CODES}) {
        FontSpec s;
        s.flags = static_cast<std::uint8_t>(FontFlag::HAS_LAYOUT | wide);
        // The three sizes need different numbers of bits, so the outlines differ in content and a
        // wrong offset cannot yield the expected shapes.
        s.glyphs = {square_glyph(100), square_glyph(2000), square_glyph(7)};
        // The code 200 has its top bit set, which checks that narrow codes are read as unsigned
        // bytes.
        s.codes = {65, 66, 200};
        s.kerning = {{65, 66, -40}, {66, 200, 12}};
        auto body = font_body(s);
        Reader r(body, 10);
        // The second argument selects between parsing each outline into shape records and keeping
        // just its bytes in glyph_data for later.
        auto font = r.read_define_font_2_inner(3, true);
        ASSERT_TRUE(font) << font.error().to_string();
        EXPECT_EQ(font->version, 3);
        EXPECT_EQ(font->id, 5);
        EXPECT_EQ(font->language, 1);
        EXPECT_EQ(std::string(font->name.begin(), font->name.end()), "Foo");
        ASSERT_EQ(font->glyphs.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(font->glyphs[i].code, s.codes[i]);
            EXPECT_EQ(font->glyphs[i].advance, 100 + i);
            EXPECT_EQ(font->glyphs[i].bounds->x_max.get(), 10 * std::int32_t(i));
            EXPECT_EQ(font->glyphs[i].shape_records.size(), 5u);
        }
        EXPECT_EQ(font->glyphs[1].shape_records[1].get_if<StraightEdge>()->delta.dx.get(), 2000);
        ASSERT_TRUE(font->layout);
        EXPECT_EQ(font->layout->ascent, 900);
        EXPECT_EQ(font->layout->leading, -30);
        ASSERT_EQ(font->layout->kerning.size(), 2u);
        EXPECT_EQ(font->layout->kerning[0], (KerningPair{65, 66, Twips{-40}}));
        EXPECT_TRUE(font->glyph_data.empty());

        Reader cr(body, 10);
        auto compact = cr.read_define_font_2_inner(3, false);
        ASSERT_TRUE(compact);
        ASSERT_EQ(compact->glyph_data.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_TRUE(compact->glyphs[i].shape_records.empty());
            // A kept slice begins at its glyph but runs to the end of the whole body, not to the
            // next glyph. The outline's own end record is what stops the later parse.
            EXPECT_EQ(compact->glyph_data[i].data() + compact->glyph_data[i].size(), body.data() + body.size());
            Reader g(compact->glyph_data[i], 10);
            // Parsing a slice on its own must give the same records as the full read, so the two
            // modes can be exchanged.
            EXPECT_EQ(*g.read_glyph_shape(), font->glyphs[i].shape_records);
        }
    }
}

TEST(Font, LanguageNameAndLayoutEnds) {
    FontSpec s;
    // 5 is the highest language code used here that is accepted; 6 is refused with an error.
    s.language = 6;
    auto bad = font_body(s);
    Reader r(bad, 10);
    EXPECT_EQ(r.read_define_font_2_inner(2, true).error().to_string(), "Invalid data: Invalid language code");
    s.language = 5;
    // The name ends at its first zero byte, so two of the five bytes are kept. The reader must
    // still step over all five, or the glyph count that follows would be misread.
    s.name = {'a', 'b', 0, 'z', 'z'};
    auto named = font_body(s);
    Reader r2(named, 10);
    auto f = r2.read_define_font_2_inner(2, true);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->name.size(), 2u);
    EXPECT_TRUE(f->glyphs.empty());

    // Zero glyphs and nothing after the count: fine without layout, end of data with it.
    Bytes bare = {5, 0, 0, 0, 0, 0, 0};
    Reader r3(bare, 10);
    EXPECT_TRUE(r3.read_define_font_2_inner(2, true));
    // Byte 2 holds the flags, after the two-byte id. Setting the layout bit makes the reader go on
    // past the end of the body.
    bare[2] = FontFlag::HAS_LAYOUT;
    Reader r4(bare, 10);
    EXPECT_TRUE(r4.read_define_font_2_inner(2, true).error().is_eof());

    FontSpec l;
    l.flags = FontFlag::HAS_LAYOUT;
    l.glyphs = {square_glyph(10)};
    l.codes = {'x'};
    // A layout that ends right after the advances is accepted: the advances are kept and the
    // bounds stay unset.
    l.layout_bounds = false;
    auto advances_only = font_body(l);
    Reader r5(advances_only, 10);
    auto a = r5.read_define_font_2_inner(2, true);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->glyphs[0].advance, 100);
    EXPECT_FALSE(a->glyphs[0].bounds);
    // Ending after the bounds is accepted too, and gives an empty kerning list.
    l.layout_bounds = true;
    auto bounds_only = font_body(l);
    Reader r6(bounds_only, 10);
    auto b = r6.read_define_font_2_inner(2, true);
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->glyphs[0].bounds);
    EXPECT_TRUE(b->layout->kerning.empty());
    // A single leftover byte is no clean end: the reader starts on the kerning count and runs out
    // of data inside it.
    l.stray_byte = true;
    auto stray = font_body(l);
    Reader r7(stray, 10);
    EXPECT_TRUE(r7.read_define_font_2_inner(2, true).error().is_eof());

    // Without layout, anything after the code table is ignored.
    FontSpec n;
    n.glyphs = {square_glyph(10)};
    n.codes = {'q'};
    auto body = font_body(n);
    body.insert(body.end(), {1, 2, 3});
    Reader r8(body, 10);
    EXPECT_FALSE(r8.read_define_font_2_inner(2, true)->layout);
}

TEST(Font, OffsetsPastTheBody) {
    FontSpec s;
    s.glyphs = {square_glyph(10)};
    s.codes = {'x'};
    auto body = font_body(s);
    // Point glyph 0 past the end.
    std::size_t table = 2 + 1 + 1 + 1 + 3 + 2;
    // Little-endian 0x7FFF, so glyph 0 is placed 32767 bytes after the table, far beyond this
    // small body.
    body[table] = 0xFF;
    body[table + 1] = 0x7F;
    Reader r(body, 10);
    EXPECT_TRUE(r.read_define_font_2_inner(2, true).error().is_eof());
    Reader r2(body, 10);
    // Without parsing the outlines, the same bad offset is no error; the glyph just gets an empty
    // slice.
    auto compact = r2.read_define_font_2_inner(2, false);
    ASSERT_TRUE(compact);
    EXPECT_TRUE(compact->glyph_data[0].empty());
}

// DefineMorphShape bodies from parts.
Bytes morph_body(std::uint8_t version, std::uint32_t offset, std::uint8_t fill_count_byte, const Bytes& fills,
                 const Bytes& lines, std::uint8_t line_count, const Bytes& edges) {
    ByteWriter w;
    w.u16(3).rect({0, 100, 0, 100}).rect({0, 200, 0, 200});
    // Version 2 adds edge bounds for both shapes and a flags byte. All bits of that byte are set
    // so the test can see which ones are kept.
    if (version == 2) w.rect({1, 99, 1, 99}).rect({2, 198, 2, 198}).u8(0xFF);
    // The offset is written as given and is not worked out from the edges, which lets a test pass
    // a wrong one.
    w.u32(offset).u8(fill_count_byte);
    // A count byte of 0xFF announces a 16-bit count after it, here 1, so callers must then pass
    // exactly one fill.
    if (fill_count_byte == 0xFF) w.u16(1);
    w.bytes(fills).u8(line_count).bytes(lines).bytes(edges);
    return w.take();
}

Bytes morph_edges() {
    // Start: widths 1/1; move, fill0=1, line; end record. End: widths byte; a
    // style change setting fill0 (read with width 0) and a line; end record.
    Bytes out = {0x11};
    {
        swfbuild::BitWriter b(out);
        // A style change with flags 0x03, move and fill0: the width 7 is followed by the position
        // (10, -10), then the fill index 1 in a single bit.
        b.bit(false).ubits(5, 0x03).ubits(5, 7).sbits(7, 10).sbits(7, -10).ubits(1, 1);
        // A general straight edge. The stored 4-bit size is two less than the real one, so 5 means
        // 7 bits, which covers -64 to 63 and so holds 50 and 60.
        b.bit(true).bit(true).ubits(4, 5).bit(true).sbits(7, 50).sbits(7, 60);
        // Six zero bits end the records. The total of 26 + 21 + 6 = 53 bits rounds up to the 7
        // bytes that the cut-off case below counts on.
        b.bit(false).ubits(5, 0);
    }
    out.push_back(0xFF);  // ignored widths
    {
        swfbuild::BitWriter b(out);
        // Flags 0x02 announce fill0, but no index bits follow because end edges are read with
        // width 0. Writing an index here would shift the edge after it.
        b.bit(false).ubits(5, 0x02);
        b.bit(true).bit(true).ubits(4, 5).bit(true).sbits(7, 40).sbits(7, 30);
        b.bit(false).ubits(5, 0);
    }
    return out;
}

TEST(MorphShape, BothVersionsWithEveryFillKind) {
    ByteWriter fills;
    fills.u8(0x00).rgba({1, 2, 3, 4}).rgba({5, 6, 7, 8});
    ByteWriter grad;
    // The byte 0x42 packs the spread in its top two bits, 1 for reflect, and the number of records
    // in its low four, here 2.
    grad.u8(0x13).matrix({}).matrix(swfbuild::Matrix::translate(5, 5)).u8(0x42);
    // Start and end values alternate inside each record: the first runs from ratio 0 to 10, the
    // second from 255 to 200.
    grad.u8(0).rgba({1, 1, 1, 1}).u8(10).rgba({2, 2, 2, 2}).u8(255).rgba({3, 3, 3, 3}).u8(200).rgba({4, 4, 4, 4});
    // One focal point for each shape, in 8.8 fixed point, so 0.5 and -0.5 read back as 128 and
    // -128.
    grad.fixed8(0.5).fixed8(-0.5);
    ByteWriter bitmap;
    bitmap.u8(0x40).u16(9).matrix({}).matrix(swfbuild::Matrix::translate(20, 0));
    ByteWriter empty_grad;
    empty_grad.u8(0x10).matrix({}).matrix({}).u8(0x00);
    Bytes all = fills.data();
    for (auto* part : {&grad, &bitmap, &empty_grad}) all.insert(all.end(), part->data().begin(), part->data().end());

    ByteWriter lines1;
    // Both widths come first and then both colours, start before end in each pair.
    lines1.u16(20).u16(40).rgba({9, 9, 9, 9}).rgba({8, 8, 8, 8});
    auto body1 = morph_body(1, 0, 4, all, lines1.data(), 1, morph_edges());
    Reader r1(body1, 6);
    auto m1 = r1.read_define_morph_shape(1);
    ASSERT_TRUE(m1) << m1.error().to_string();
    // Version 1 has no flags byte in its body, so this value is supplied by the reader.
    EXPECT_EQ(m1->flags.bits, 0x02);
    // Version 1 stores no edge bounds either; they take the value of the shape bounds.
    EXPECT_EQ(m1->start.edge_bounds, m1->start.shape_bounds);
    EXPECT_EQ(m1->end.edge_bounds.x_max.get(), 200);
    ASSERT_EQ(m1->start.fill_styles.size(), 4u);
    ASSERT_EQ(m1->end.fill_styles.size(), 4u);
    EXPECT_EQ(*m1->end.fill_styles[0].get_if<Color>(), (Color{5, 6, 7, 8}));
    auto* fs = m1->start.fill_styles[1].get_if<FocalGradient>();
    auto* fe = m1->end.fill_styles[1].get_if<FocalGradient>();
    ASSERT_TRUE(fs && fe);
    EXPECT_EQ(fs->focal_point.get(), 128);
    EXPECT_EQ(fe->focal_point.get(), -128);
    EXPECT_EQ(fs->gradient.spread, GradientSpread::Reflect);
    EXPECT_EQ(fe->gradient.records[1], (GradientRecord{200, Color{4, 4, 4, 4}}));
    EXPECT_EQ(fe->gradient.matrix.tx.get(), 5);
    auto* bs = m1->start.fill_styles[2].get_if<BitmapFill>();
    auto* be = m1->end.fill_styles[2].get_if<BitmapFill>();
    ASSERT_TRUE(bs && be);
    EXPECT_TRUE(bs->is_smoothed);  // whatever the SWF version
    EXPECT_TRUE(bs->is_repeating);
    EXPECT_EQ(be->matrix.tx.get(), 20);
    auto* eg = m1->start.fill_styles[3].get_if<LinearGradient>();
    ASSERT_NE(eg, nullptr);  // stays a gradient
    EXPECT_TRUE(eg->gradient.records.empty());
    EXPECT_EQ(m1->start.line_styles[0].width.get(), 20);
    EXPECT_EQ(m1->end.line_styles[0].width.get(), 40);
    EXPECT_EQ(*m1->end.line_styles[0].fill_style.get_if<Color>(), (Color{8, 8, 8, 8}));
    // The style change and the edge. The end record is not kept as a record of its own.
    ASSERT_EQ(m1->start.shape.size(), 2u);
    EXPECT_EQ(m1->start.shape[0].get_if<StyleChange>()->data->fill_style_0, 1u);
    EXPECT_EQ(m1->start.shape[0].get_if<StyleChange>()->data->move_to->y.get(), -10);
    ASSERT_EQ(m1->end.shape.size(), 2u);
    // Reading the index with zero bits gives a fill of 0 that is present, not an unset one.
    EXPECT_EQ(m1->end.shape[0].get_if<StyleChange>()->data->fill_style_0, 0u);
    EXPECT_EQ(m1->end.shape[1].get_if<StraightEdge>()->delta.dx.get(), 40);

    // Version 2: a wrong offset changes nothing; a 0xFF count byte; LINESTYLE2 fields.
    swf_test::LogCapture log;
    ByteWriter lines2;
    // Both join bits are set (0x0030), which is not a valid join, and 0x0008 says that a fill
    // style follows. The 0x00 byte is that fill's type, solid, with its start and end colours.
    lines2.u16(20).u16(40).u16(0x0030 | 0x0008).u8(0x00).rgba({1, 1, 1, 1}).rgba({2, 2, 2, 2});
    auto body2 = morph_body(2, 12345, 0xFF, fills.data(), lines2.data(), 1, morph_edges());
    Reader r2(body2, 10);
    auto m2 = r2.read_define_morph_shape(2);
    ASSERT_TRUE(m2) << m2.error().to_string();
    EXPECT_EQ(m2->flags.bits, 0x03);
    EXPECT_EQ(m2->start.edge_bounds.x_min.get(), 1);
    EXPECT_EQ(m2->end.edge_bounds.x_max.get(), 198);
    const auto& ls = m2->start.line_styles[0];
    // The invalid join is cleared to zero and the rest of the flags survive: 0x0038 becomes
    // 0x0008.
    EXPECT_EQ(ls.flags.bits, 0x0008);
    EXPECT_EQ(m2->end.line_styles[0].flags.bits, 0x0008);
    EXPECT_EQ(*m2->end.line_styles[0].fill_style.get_if<Color>(), (Color{2, 2, 2, 2}));
    // The start and end styles share one flags field, so the warning appears once and not twice.
    EXPECT_EQ(log.count("Invalid line join style"), 1);
    EXPECT_EQ(m2->start.shape, m1->start.shape);

    // Ending right after the start edges fails.
    auto cut = morph_body(1, 0, 1, fills.data(), lines1.data(), 1, morph_edges());
    // The edges take 14 bytes, 8 for the start shape and 6 for the end shape. Cutting off the last
    // 6 leaves the reader without even the end shape's widths byte.
    auto start_edges_end = cut.size() - (morph_edges().size() - 8);  // widths byte + 7 bytes of records
    cut.resize(start_edges_end);
    Reader r3(cut, 10);
    EXPECT_TRUE(r3.read_define_morph_shape(1).error().is_eof());

    // 0x11 is not a known fill type, so the read fails before it reaches any edges.
    Bytes bad_fill = {0x11};
    auto bad = morph_body(1, 0, 1, bad_fill, {}, 0, morph_edges());
    Reader r4(bad, 10);
    EXPECT_EQ(r4.read_define_morph_shape(1).error().to_string(), "Invalid data: Invalid fill style.");
}

TEST(Filter, EveryKind) {
    ByteWriter w;
    // The strength 1.5 is 8.8 fixed point, or 384. The low five bits of 0xE3 hold the pass count,
    // 3, and the top three bits are flags.
    w.u8(0).rgba({1, 2, 3, 4}).fixed16(4).fixed16(5).fixed16(0.785).fixed16(3).fixed8(1.5).u8(0xE3);
    // Blur keeps its pass count in the upper five bits, so 0x0F means 0x0F >> 3 = 1 pass. The low
    // three bits are all set so the test can see that they are kept.
    w.u8(1).fixed16(2).fixed16(3).u8(0x0F);
    w.u8(2).rgba({5, 6, 7, 8}).fixed16(6).fixed16(7).fixed8(2).u8(0x81);
    // The highlight colour is written first and the shadow colour second; red and blue make a swap
    // visible.
    w.u8(3)
        .rgba({255, 0, 0, 255})
        .rgba({0, 0, 255, 255})
        .fixed16(1)
        .fixed16(1)
        .fixed16(1)
        .fixed16(1)
        .fixed8(1)
        .u8(0x1F);
    // All the colours come before all the ratios, so the reader has to pair them up afterwards:
    // the second colour goes with ratio 255.
    w.u8(4)
        .u8(2)
        .rgba({1, 1, 1, 1})
        .rgba({2, 2, 2, 2})
        .u8(0)
        .u8(255)
        .fixed16(1)
        .fixed16(2)
        .fixed16(3)
        .fixed16(4)
        .fixed8(5)
        .u8(0x11);
    // Three columns and two rows call for exactly six matrix values after the divisor and the
    // bias.
    w.u8(5).u8(3).u8(2).f32(9).f32(-1);
    for (int i = 0; i < 6; ++i) w.f32(float(i));
    w.rgba({7, 7, 7, 7}).u8(0xFF);
    w.u8(6);
    for (int i = 0; i < 20; ++i) w.f32(i * 0.5f);
    w.u8(7).u8(0).fixed16(0).fixed16(0).fixed16(0).fixed16(0).fixed8(0).u8(0);
    // Zero columns by four rows is an empty matrix, so the default colour follows the bias
    // directly.
    w.u8(5).u8(0).u8(4).f32(1).f32(0).rgba({3, 3, 3, 3}).u8(0x01);
    Reader r(w.data(), 10);
    std::vector<Filter> filters;
    // The filters lie back to back with no lengths between them. One that took too few or too many
    // bytes would misalign the next, so the whole list also checks each filter's size.
    while (!r.empty()) {
        auto f = r.read_filter();
        ASSERT_TRUE(f) << f.error().to_string();
        filters.push_back(std::move(*f));
    }
    ASSERT_EQ(filters.size(), 9u);
    // The first eight filters were written in order of id, so index and id agree. The ninth is a
    // second convolution filter and is left out.
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(filters[i].id(), i);
    auto* ds = filters[0].get<DropShadowFilter>();
    EXPECT_EQ(ds->color, (Color{1, 2, 3, 4}));
    EXPECT_EQ(ds->strength.get(), 384);
    EXPECT_EQ(ds->flags.num_passes(), 3);
    auto* blur = filters[1].get<BlurFilter>();
    EXPECT_EQ(blur->flags.num_passes(), 1);
    EXPECT_EQ(blur->flags.bits & 0x07, 0x07);
    auto* bevel = filters[3].get<BevelFilter>();
    EXPECT_EQ(bevel->highlight_color, (Color{255, 0, 0, 255}));
    EXPECT_EQ(bevel->shadow_color, (Color{0, 0, 255, 255}));
    auto* gg = filters[4].get<GradientFilter>();
    ASSERT_EQ(gg->colors.size(), 2u);
    EXPECT_EQ(gg->colors[1], (GradientRecord{255, Color{2, 2, 2, 2}}));
    EXPECT_EQ(gg->strength.get(), 5 * 256);
    auto* conv = filters[5].get<ConvolutionFilter>();
    EXPECT_EQ(conv->num_matrix_cols, 3);
    EXPECT_EQ(conv->num_matrix_rows, 2);
    EXPECT_EQ(conv->matrix, (std::vector<float>{0, 1, 2, 3, 4, 5}));
    // All flag bits were written as ones; just the two known ones are kept.
    EXPECT_EQ(conv->flags.bits, 0x03);
    EXPECT_EQ(filters[6].get<ColorMatrixFilter>()->matrix[19], 9.5f);
    EXPECT_TRUE(filters[7].get<GradientFilter>()->colors.empty());
    EXPECT_TRUE(filters[8].get<ConvolutionFilter>()->matrix.empty());
    EXPECT_EQ(filters[8].get<ConvolutionFilter>()->default_color, (Color{3, 3, 3, 3}));

    // Ids run from 0 to 7, so 8 is the first unknown one.
    Bytes bad = {8};
    Reader rb(bad, 10);
    EXPECT_EQ(rb.read_filter().error().to_string(), "Invalid data: Invalid filter type");
    // A drop shadow cut inside its strength.
    Bytes cut(w.data().begin(), w.data().begin() + 1 + 4 + 16 + 1);
    Reader rc(cut, 10);
    EXPECT_TRUE(rc.read_filter().error().is_eof());
    // A gradient glow with no colours takes 20 bytes after its id.
    Bytes empty_glow(21, 0);
    empty_glow[0] = 4;
    Reader rg(empty_glow, 10);
    ASSERT_TRUE(rg.read_filter());
    EXPECT_TRUE(rg.empty());
}

}  // namespace

}  // namespace font_morph_filter_test
