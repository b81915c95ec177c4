// Bitmap, video and data tags; text, label, asset and script tags.
#include <gtest/gtest.h>

#include "swf/read.hpp"
#include "swf/types/bitmap.hpp"
#include "swf/types/text.hpp"
#include "swfbuild/swf_builder.hpp"

namespace bitmap_text_test {

namespace {

using namespace swf::types;
using swf::read::Reader;
using swfbuild::Bytes;
using swfbuild::ByteWriter;

// Gluing drops the last two bytes of the tables (the end-of-image marker FF D9) and the first two
// of the data (the start-of-image marker FF D8), which leaves one JPEG stream with a single start
// marker.
TEST(Bitmap, JpegTablesAreGluedOn) {
    Bytes tables = {0xFF, 0xD8, 0xAA, 0xFF, 0xD9};
    Bytes data = {0xFF, 0xD8, 0xBB, 0xCC};
    EXPECT_EQ(swf::read::jpeg_with_tables(tables, data), (Bytes{0xFF, 0xD8, 0xAA, 0xBB, 0xCC}));
    // With exactly two bytes the tables shrink to nothing, yet the data still loses its start
    // marker. One byte is too short to cut, so below the data comes back whole, as it does without
    // tables.
    Bytes two = {0xFF, 0xD9};
    EXPECT_EQ(swf::read::jpeg_with_tables(two, data), (Bytes{0xBB, 0xCC}));
    EXPECT_EQ(swf::read::jpeg_with_tables(std::nullopt, data), data);
    Bytes one = {0xFF};
    EXPECT_EQ(swf::read::jpeg_with_tables(one, data), data);
}

TEST(Bitmap, JpegWithAlpha) {
    ByteWriter j3;
    // The body is id 4, a 32-bit size of 3, then the image bytes. The size covers the image alone
    // and whatever follows it is alpha, so here the alpha is empty.
    j3.u16(4).u32(3).u8(1).u8(2).u8(3);
    Reader r(j3.data(), 10);
    auto a = r.read_define_bits_jpeg_3(3);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->data.size(), 3u);
    EXPECT_TRUE(a->alpha_data.empty());
    ByteWriter more;
    // The size field claims 4 bytes but 3 follow, so the reader must report end of data and not
    // hand out a shorter image.
    more.u16(4).u32(4).u8(1).u8(2).u8(3);
    Reader rm(more.data(), 10);
    EXPECT_TRUE(rm.read_define_bits_jpeg_3(3).error().is_eof());
    // Version 4 has a 16-bit deblocking field after the size, so its fixed part takes 2 + 4 + 2 =
    // 8 bytes; these 7 end inside that field.
    Bytes short4 = {4, 0, 0, 0, 0, 0, 0};
    Reader r4(short4, 10);
    EXPECT_TRUE(r4.read_define_bits_jpeg_3(4).error().is_eof());
    ByteWriter j4;
    // Size 1 counts just the byte 9, not the deblocking field before it; the remaining 8 and 7
    // become the alpha data.
    j4.u16(4).u32(1).u16(0x0100).u8(9).u8(8).u8(7);
    Reader rj4(j4.data(), 10);
    auto b = rj4.read_define_bits_jpeg_3(4);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->deblocking, 0x0100);
    EXPECT_EQ(b->data[0], 9);
    EXPECT_EQ(b->alpha_data.size(), 2u);
}

TEST(Bitmap, LosslessFormats) {
    // The eof flag is read just when format is empty, to tell a body that ends early from one with
    // a bad format number.
    struct Case {
        Bytes body;
        std::optional<BitmapFormat> format;
        bool eof;
    };
    // Each body is id, format byte, width and height. Format 3 has one more byte, the colour
    // count, which is kept as stored: 255 stays 255. The fourth case stops before that byte and
    // gives end of data, while format 6 is rejected as invalid.
    for (const auto& c :
         {Case{{1, 0, 3, 10, 0, 20, 0, 255, 0x78}, BitmapFormat{BitmapFormat::Kind::ColorMap8, 255}, false},
          Case{{1, 0, 4, 10, 0, 20, 0}, BitmapFormat{BitmapFormat::Kind::Rgb15, 0}, false},
          Case{{1, 0, 5, 10, 0, 20, 0, 1}, BitmapFormat{BitmapFormat::Kind::Rgb32, 0}, false},
          Case{{1, 0, 3, 10, 0, 20, 0}, std::nullopt, true}, Case{{1, 0, 6, 10, 0, 20, 0}, std::nullopt, false}}) {
        Reader r(c.body, 10);
        auto b = r.read_define_bits_lossless(2);
        if (c.format) {
            ASSERT_TRUE(b);
            EXPECT_EQ(b->format, *c.format);
            EXPECT_EQ(b->width, 10);
            EXPECT_EQ(b->height, 20);
            EXPECT_EQ(b->version, 2);
        } else if (c.eof) {
            EXPECT_TRUE(b.error().is_eof());
        } else {
            EXPECT_EQ(b.error().to_string(), "Invalid data: Invalid bitmap format.");
        }
    }
}

TEST(Video, StreamChecks) {
    auto stream = [](std::uint8_t flags, std::uint8_t codec) {
        ByteWriter w;
        // Field order: id, frame count, width, height, flags, codec.
        w.u16(1).u16(10).u16(64).u16(48).u8(flags).u8(codec);
        return w.take();
    };
    // Flags 0x05 are binary 101: bit 0 turns smoothing on, and the three bits above it hold 2,
    // which maps to Level1.
    auto ok = stream(0x05, 2);
    Reader r(ok, 10);
    auto v = r.read_define_video_stream();
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->is_smoothed);
    EXPECT_EQ(v->deblocking, VideoDeblocking::Level1);
    auto none = stream(0, 0);
    Reader rn(none, 10);
    EXPECT_EQ(rn.read_define_video_stream()->codec, VideoCodec::None);
    auto c1 = stream(0, 1);
    Reader r1(c1, 10);
    EXPECT_EQ(r1.read_define_video_stream().error().to_string(), "Invalid data: Invalid video codec.");
    auto both = stream(0x0E, 8);  // codec is tested first
    Reader rb(both, 10);
    EXPECT_EQ(rb.read_define_video_stream().error().to_string(), "Invalid data: Invalid video codec.");
    // 0x0E has 7 in the deblocking bits. With the valid codec 2 the same flags now reach the
    // deblocking check.
    auto d7 = stream(0x0E, 2);
    Reader rd(d7, 10);
    EXPECT_EQ(rd.read_define_video_stream().error().to_string(), "Invalid data: Invalid video deblocking value.");

    // Three bodies that each end one byte early: the frame number lacks its second byte, the
    // binary data has 5 of the 6 bytes for id and reserved field, and the bits tag has half an id.
    Bytes frame3 = {1, 0, 2};
    Reader rf(frame3, 10);
    EXPECT_TRUE(rf.read_video_frame().error().is_eof());
    Bytes bin5 = {1, 0, 0, 0, 0};
    Reader rbin(bin5, 10);
    EXPECT_TRUE(rbin.read_define_binary_data().error().is_eof());
    Bytes bits1 = {1};
    Reader rbits(bits1, 10);
    EXPECT_TRUE(rbits.read_define_bits().error().is_eof());
}

TEST(Text, StaticTextRecords) {
    // Builds a text tag with two records. The flags choose the optional fields of the first: 0x08
    // font id and height, 0x04 colour, 0x02 y offset, 0x01 x offset.
    auto text = [](std::uint8_t glyph_bits, std::uint8_t advance_bits, std::uint8_t flags, bool v2) {
        ByteWriter w;
        w.u16(8).rect({0, 100, 0, 50}).matrix({}).u8(glyph_bits).u8(advance_bits);
        w.u8(0x80 | flags);
        if (flags & 0x08) w.u16(3);
        if (flags & 0x04) v2 ? w.rgba({1, 2, 3, 4}) : w.rgb({1, 2, 3});
        if (flags & 0x01) w.i16(-7);
        if (flags & 0x02) w.i16(9);
        // The height belongs to the font flag but comes after the colour and offsets, so it cannot
        // be written next to the font id.
        if (flags & 0x08) w.u16(240);
        w.u8(3);
        {
            // The bit writer appends to w's own buffer, so it lives in an inner scope that closes
            // before w writes bytes again.
            swfbuild::BitWriter b(w.data());
            for (int i = 0; i < 3; ++i) b.ubits(glyph_bits, i + 1).sbits(advance_bits, -(i + 1) * 10);
        }
        // The second record sets no optional field and holds one glyph; the zero byte after it
        // ends the record list.
        w.u8(0x80).u8(1);
        {
            swfbuild::BitWriter b(w.data());
            b.ubits(glyph_bits, 0).sbits(advance_bits, 100);
        }
        w.u8(0);
        return w.take();
    };
    // 0x8C sets the font and colour flags, so both offsets must stay unset. The third glyph is
    // written as index 3 with advance -(2 + 1) * 10 = -30.
    auto body = text(6, 8, 0x8C, true);
    Reader r(body, 10);
    auto t = r.read_define_text(2);
    ASSERT_TRUE(t) << t.error().to_string();
    ASSERT_EQ(t->records.size(), 2u);
    const auto& rec = t->records[0];
    EXPECT_EQ(rec.font_id, 3);
    EXPECT_EQ(rec.color, (Color{1, 2, 3, 4}));
    EXPECT_FALSE(rec.x_offset);
    EXPECT_FALSE(rec.y_offset);
    EXPECT_EQ(rec.height->get(), 240);
    ASSERT_EQ(rec.glyphs.size(), 3u);
    EXPECT_EQ(rec.glyphs[2], (GlyphEntry{3, -30}));
    EXPECT_EQ(t->records[1].glyphs[0].advance, 100);
    EXPECT_TRUE(r.empty());

    // 0x0F sets all four optional fields. Version 1 stores colours without alpha, so the reader
    // has to fill in 255.
    auto v1 = text(7, 9, 0x0F, false);
    Reader r1(v1, 5);
    auto t1 = r1.read_define_text(1);
    ASSERT_TRUE(t1);
    EXPECT_EQ(t1->records[0].color, (Color{1, 2, 3, 255}));
    EXPECT_EQ(t1->records[0].x_offset->get(), -7);
    EXPECT_EQ(t1->records[0].y_offset->get(), 9);

    // A glyph width of 0 is legal: no index bits are stored and each index reads as 0, while the
    // advances still come through.
    auto zero = text(0, 8, 0, false);
    Reader rz(zero, 10);
    auto tz = rz.read_define_text(1);
    ASSERT_TRUE(tz);
    EXPECT_EQ(tz->records[0].glyphs[1], (GlyphEntry{0, -20}));

    auto wide = text(33, 8, 0, false);
    Reader rw(wide, 10);
    EXPECT_EQ(rw.read_define_text(1).error().to_string(), "Invalid data: invalid glyph/advance bit width");
    // Removing the last byte takes away the terminating zero, so even with both records complete
    // the read must fail.
    auto cut = text(6, 8, 0, false);
    cut.pop_back();
    Reader rc(cut, 10);
    EXPECT_TRUE(rc.read_define_text(1).error().is_eof());
}

// The text test above writes 33-bit glyph fields to reach the reader's width
// check; the builder must write them as the value widened, not shift past 32.
TEST(Text, BuilderWidensFieldsPast32Bits) {
    struct Case {
        std::uint32_t width;
        std::int32_t value;
        bool is_signed;
        Bytes expected;
    };
    // Bits are written from the highest down and the last byte is padded with zeros. Unsigned
    // 0xF0000001 in 36 bits gets four leading zero bits, hence 0F 00 00 00 10; signed -2 is
    // extended with ones, hence FF FF FF FF E0.
    for (const Case& c :
         {Case{36, static_cast<std::int32_t>(0xF0000001u), false, {0x0F, 0, 0, 0, 0x10}},
          Case{36, -2, true, {0xFF, 0xFF, 0xFF, 0xFF, 0xE0}}, Case{36, 5, true, {0x00, 0x00, 0x00, 0x00, 0x50}},
          Case{33, 1, false, {0x00, 0x00, 0x00, 0x00, 0x80}}}) {
        Bytes out;
        {
            swfbuild::BitWriter b(out);
            c.is_signed ? b.sbits(c.width, c.value) : b.ubits(c.width, static_cast<std::uint32_t>(c.value));
        }
        EXPECT_EQ(out, c.expected) << c.width << " bits of " << c.value;
    }
}

TEST(Text, EditTextFields) {
    ByteWriter w;
    // Flag 0x8000 puts a font class name where the font id would be, with the height after it.
    // Fields whose flags are clear keep their defaults: font id 0 and black.
    w.u16(9).rect({0, 2000, 0, 400}).u16(0x8000).str("MyFont").u16(240).str("var");
    Reader r(w.data(), 10);
    auto t = r.read_define_edit_text();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->font_id, 0);
    EXPECT_EQ(*t->font_class, "MyFont");
    EXPECT_EQ(t->height.get(), 240);
    EXPECT_EQ(t->variable_name, "var");
    EXPECT_EQ(t->color, Color::black());

    ByteWriter all;
    // The flags stand for font, maximum length, colour, initial text and layout. Their fields
    // follow in a fixed order that differs from the bit order: font and height, colour, length,
    // layout, variable name, text.
    all.u16(9).rect({}).u16(0x0001 | 0x0002 | 0x0004 | 0x0080 | 0x2000).u16(4).u16(200).rgba({1, 2, 3, 4});
    all.u16(50).u8(2).u16(10).u16(20).i16(-5).i16(40).str("").str("<b>hi</b>");
    Reader ra(all.data(), 10);
    auto full = ra.read_define_edit_text();
    ASSERT_TRUE(full) << full.error().to_string();
    EXPECT_EQ(full->font_id, 4);
    EXPECT_EQ(full->max_length, 50);
    EXPECT_EQ(full->layout->align, TextAlign::Center);
    EXPECT_EQ(full->layout->indent.get(), -5);
    EXPECT_EQ(*full->initial_text, "<b>hi</b>");

    ByteWriter bad;
    // Alignment is the first layout byte, and 4 is one past the last valid value.
    bad.u16(9).rect({}).u16(0x2000).u8(4).u16(0).u16(0).i16(0).i16(0).str("v");
    Reader rb(bad.data(), 10);
    EXPECT_EQ(rb.read_define_edit_text().error().to_string(), "Invalid data: Invalid edit text alignment");
}

TEST(Text, CsmFontInfoAndFonts) {
    ByteWriter csm;
    // 0x40 turns advanced rendering on, and bits 3 to 5 hold the grid fit: 0x10 gives 2, which is
    // SubPixel. The closing byte carries no setting but must be present, as the shortened copy
    // shows.
    csm.u16(3).u8(0x40 | 0x10).f32(1.5f).f32(-2).u8(0);
    Reader rc(csm.data(), 10);
    auto s = rc.read_csm_text_settings();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->use_advanced_rendering);
    EXPECT_EQ(s->grid_fit, TextGridFit::SubPixel);
    EXPECT_EQ(s->thickness, 1.5f);
    Bytes short_csm(csm.data().begin(), csm.data().end() - 1);
    Reader rs(short_csm, 10);
    EXPECT_TRUE(rs.read_csm_text_settings().error().is_eof());
    ByteWriter grid3;
    grid3.u16(3).u8(0x18).f32(0).f32(0).u8(0);
    Reader rg(grid3.data(), 10);
    EXPECT_EQ(rg.read_csm_text_settings().error().to_string(), "Invalid data: Invalid text grid fitting");

    ByteWriter info;
    // The name field takes 4 bytes but the name stops at its NUL, so its size is 2. Flag 0x01
    // makes the codes 16 bits wide; the odd byte 67 at the end is dropped without an error.
    info.u16(2).u8(4).bytes(Bytes{'A', 'r', 0, 'x'}).u8(0x01).bytes(Bytes{65, 0, 66, 0, 67});
    Reader ri(info.data(), 6);
    auto fi = ri.read_define_font_info(1);
    ASSERT_TRUE(fi);
    EXPECT_EQ(fi->name.size(), 2u);
    EXPECT_EQ(fi->code_table, (std::vector<std::uint16_t>{65, 66}));
    ByteWriter info7;
    info7.u16(2).u8(0).u8(0x01).bytes(Bytes{1, 0, 2, 0, 3, 0, 4});
    Reader r7(info7.data(), 6);
    EXPECT_EQ(r7.read_define_font_info(1)->code_table.size(), 3u);
    ByteWriter info2;
    // Version 2 adds a language byte after the flags; 6 is not a valid language.
    info2.u16(2).u8(0).u8(0).u8(6);
    Reader r2(info2.data(), 6);
    EXPECT_EQ(r2.read_define_font_info(2).error().to_string(), "Invalid data: Invalid language code");

    // DefineFont: two glyphs, offsets 4 and 4 + glyph size.
    swfbuild::ShapeBuilder g(1, 0);
    g.move_to(0, 0).fill1(1).line_to(10, 0).line_to(0, 10);
    auto glyph = g.glyph();
    ByteWriter f1;
    // The offset table has no count field: the first offset, 4, divided by the 2 bytes of an
    // offset gives two glyphs.
    f1.u16(6).u16(4).u16(static_cast<std::uint16_t>(4 + glyph.size())).bytes(glyph).bytes(glyph);
    Reader rf(f1.data(), 6);
    auto font = rf.read_define_font_1();
    ASSERT_TRUE(font);
    ASSERT_EQ(font->glyphs.size(), 2u);
    EXPECT_EQ(font->glyphs[1].size(), 3u);

    ByteWriter f4;
    // 0x07 is bold, italic and font data present; the data runs to the end of the tag.
    f4.u16(7).u8(0x07).str("Serif").bytes(Bytes{'O', 'T', 'T', 'O'});
    Reader r4(f4.data(), 10);
    auto font4 = r4.read_define_font_4();
    ASSERT_TRUE(font4);
    EXPECT_TRUE(font4->is_bold && font4->is_italic);
    EXPECT_EQ(font4->data->size(), 4u);
}

TEST(Labels, FrameLabelsAndScenes) {
    // The byte after the label's NUL marks an anchor and is optional; a label without it is an
    // ordinary one.
    Bytes anchor = {'a', 0, 1};
    Reader ra(anchor, 10);
    EXPECT_TRUE(ra.read_frame_label()->is_anchor);
    Bytes plain = {'a', 0};
    Reader rp(plain, 10);
    EXPECT_FALSE(rp.read_frame_label()->is_anchor);

    ByteWriter scenes;
    // Counts and frame numbers hold seven bits per byte, so 300 takes two bytes, AC 02. The scene
    // list comes first, then the frame labels with their own count.
    scenes.encoded_u32(2).encoded_u32(0).str("Intro").encoded_u32(300).str("Main");
    scenes.encoded_u32(1).encoded_u32(5).str("loop");
    Reader rs(scenes.data(), 10);
    auto d = rs.read_define_scene_and_frame_label_data();
    ASSERT_TRUE(d);
    ASSERT_EQ(d->scenes.size(), 2u);
    EXPECT_EQ(d->scenes[1].frame_num, 300u);
    EXPECT_EQ(d->scenes[1].label, "Main");
    EXPECT_EQ(d->frame_labels[0].label, "loop");

    // The first five bytes decode to 1 << 28, or 268435456 scenes, with data for just one. The
    // reader must run into end of data and not rely on the count.
    Bytes huge = {0x80, 0x80, 0x80, 0x80, 0x01, 0x00, 'a', 0};
    Reader rh(huge, 10);
    auto h = rh.read_define_scene_and_frame_label_data();
    ASSERT_FALSE(h);
    EXPECT_TRUE(h.error().is_eof());
}

TEST(Scripts, SpritesActionsAbcAndAssets) {
    ByteWriter sprite;
    // The sprite's tags stay undecoded: 1 << 6 is a ShowFrame header of length 0 and 0 is End,
    // together 4 bytes.
    sprite.u16(3).u16(2).u16(1 << 6).u16(0);
    Reader rsp(sprite.data(), 10);
    auto sp = rsp.read_define_sprite();
    EXPECT_EQ(sp->num_frames, 2);
    EXPECT_EQ(sp->tags.size(), 4u);

    Bytes init = {4, 0, 0x07, 0x00};
    Reader ri(init, 10);
    EXPECT_EQ(ri.read_do_init_action()->action_data.size(), 2u);

    ByteWriter abc2;
    // The name is the last thing in this body, so empty script data is valid, whereas three bytes
    // of the 32-bit flags are not enough.
    abc2.u32(1).str("frame1");
    Reader ra(abc2.data(), 10);
    auto a = ra.read_do_abc_2();
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->data.empty());
    Bytes short_abc = {1, 0, 0};
    Reader rsa(short_abc, 10);
    EXPECT_TRUE(rsa.read_do_abc_2().error().is_eof());

    ByteWriter sym;
    sym.u16(1).u16(5).str("caf\xC3\xA9");
    Reader rsym(sym.data(), 4);
    auto links = rsym.read_symbol_class();
    ASSERT_TRUE(links);
    EXPECT_EQ((*links)[0].class_name.size(), 5u);  // raw bytes, decoded as UTF-8 by the user
    Bytes none = {0, 0};
    Reader rn(none, 10);
    EXPECT_TRUE(rn.read_symbol_class()->empty());

    ByteWriter exp;
    exp.u16(2).u16(1).str("a").u16(2).str("b");
    Reader re(exp.data(), 10);
    EXPECT_EQ(re.read_export_assets()->size(), 2u);
    ByteWriter imp2;
    // Version 2 has two extra bytes between the URL and the import count; read as version 1 they
    // would be taken for the count.
    imp2.str("lib.swf").u8(1).u8(0).u16(1).u16(9).str("x");
    Reader rim(imp2.data(), 10);
    auto im = rim.read_import_assets(2);
    ASSERT_TRUE(im);
    EXPECT_EQ(im->url, "lib.swf");
    EXPECT_EQ(im->imports[0].id, 9);

    // The numbers are little-endian, so 00 01 is a recursion depth of 256; the timeout of 15
    // follows.
    Bytes limits = {0x00, 0x01, 15, 0};
    Reader rl(limits, 10);
    EXPECT_EQ(rl.read_script_limits()->max_recursion_depth, 256);
    Bytes short_limits = {1, 0, 2};
    Reader rsl(short_limits, 10);
    EXPECT_TRUE(rsl.read_script_limits().error().is_eof());

    ByteWriter grid;
    // The rectangle is given as x min, x max, y min, y max, so 160 is the bottom edge.
    grid.u16(4).rect({20, 180, 40, 160});
    Reader rg(grid.data(), 10);
    EXPECT_EQ(rg.read_define_scaling_grid()->splitter_rect.y_max.get(), 160);
}

}  // namespace

}  // namespace bitmap_text_test
