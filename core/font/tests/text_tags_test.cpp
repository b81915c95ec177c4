// The SWF-building library's text tags read back as the SWF reader reads them.
#include <gtest/gtest.h>

#include "swf/read.hpp"
#include "swf/types/text.hpp"
#include "swfbuild/font_tags.hpp"
#include "swfbuild/text_tags.hpp"

namespace text_tags_test {

namespace {

// Both passes encode the same records and decode them at once, so a difference between the two tag
// versions can show only in the assertion that depends on `version`.
TEST(TextTags, DefineTextRecordsReadBack) {
    for (std::uint8_t version : {1, 2}) {
        SCOPED_TRACE(static_cast<int>(version));
        std::vector<swfbuild::TextRecordSpec> records(2);
        records[0].font_id = 5;
        records[0].height = 240;
        records[0].color = swfbuild::Rgba{10, 20, 30, 128};
        records[0].x_offset = -40;
        records[0].y_offset = 300;
        // DefineText stores one index width and one advance width for the whole tag. Index 300
        // forces 9 bits and advance 1000 forces 11 signed bits, so the small values, -15 among
        // them, must survive being stored at those widths.
        records[0].glyphs = {{0, 200}, {3, -15}, {300, 1000}};
        records[1].glyphs = {{1, 7}};
        auto body =
            swfbuild::define_text(version, 9, {0, 2000, -100, 400}, swfbuild::Matrix::translate(20, 40), records);
        auto text = swf::read::Reader(body, 10).read_define_text(version);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->id, 9);
        EXPECT_EQ(text->bounds.x_max.get(), 2000);
        EXPECT_EQ(text->matrix.tx.get(), 20);
        ASSERT_EQ(text->records.size(), 2u);
        const auto& r = text->records[0];
        EXPECT_EQ(r.font_id, 5);
        EXPECT_EQ(r.height->get(), 240);
        EXPECT_EQ(r.color->r, 10);
        // Version 1 colours are RGB with no alpha, so the 128 given to the writer survives only in
        // version 2 and version 1 reads back as opaque.
        EXPECT_EQ(r.color->a, version == 2 ? 128 : 255);
        EXPECT_EQ(r.x_offset->get(), -40);
        EXPECT_EQ(r.y_offset->get(), 300);
        ASSERT_EQ(r.glyphs.size(), 3u);
        EXPECT_EQ(r.glyphs[2].index, 300u);
        EXPECT_EQ(r.glyphs[1].advance, -15);
        // The second record set glyphs alone. Its font must read back as absent, not as a copy of
        // the first record's 5.
        EXPECT_FALSE(text->records[1].font_id);
        EXPECT_EQ(text->records[1].glyphs[0].advance, 7);
    }
}

TEST(TextTags, DefineEditTextAndCsmSettingsReadBack) {
    swfbuild::EditTextSpec spec;
    spec.id = 4;
    spec.bounds = {0, 4000, 0, 600};
    spec.flags = swf::types::EditTextFlag::MULTILINE | swf::types::EditTextFlag::HTML;
    spec.font_id = 2;
    spec.height = 360;
    spec.color = swfbuild::Rgba{255, 0, 0, 255};
    spec.max_length = 50;
    spec.layout = swfbuild::EditTextSpec::Layout{2, 40, 60, 20, -5};
    spec.variable_name = "v";
    spec.initial_text = "<b>hi</b>";
    auto body = swfbuild::define_edit_text(spec);
    auto et = swf::read::Reader(body, 10).read_define_edit_text();
    ASSERT_TRUE(et);
    EXPECT_EQ(et->id, 4);
    EXPECT_EQ(et->font_id, 2);
    EXPECT_EQ(et->height.get(), 360);
    EXPECT_EQ(et->max_length, 50);
    EXPECT_TRUE(et->flags & swf::types::EditTextFlag::HTML);
    // HAS_TEXT is not among the flags put in the spec, so it has to follow from the initial text
    // being set.
    EXPECT_TRUE(et->flags & swf::types::EditTextFlag::HAS_TEXT);
    ASSERT_TRUE(et->layout);
    // The first layout number, 2, is the alignment; the last, -5, is the leading and must keep its
    // sign.
    EXPECT_EQ(et->layout->align, swf::types::TextAlign::Center);
    EXPECT_EQ(et->layout->leading.get(), -5);
    ASSERT_TRUE(et->initial_text);
    // 3 bytes of opening tag, 2 of text and 4 of closing tag: the terminator is not counted.
    EXPECT_EQ(et->initial_text->bytes().size(), 9u);

    auto csm = swf::read::Reader(swfbuild::csm_text_settings(4, true, 2, 1.5f, -0.5f), 10).read_csm_text_settings();
    ASSERT_TRUE(csm);
    EXPECT_TRUE(csm->use_advanced_rendering);
    EXPECT_EQ(csm->grid_fit, swf::types::TextGridFit::SubPixel);
    // 1.5 and -0.5 are exact in binary, so plain equality holds.
    EXPECT_EQ(csm->thickness, 1.5f);
    EXPECT_EQ(csm->sharpness, -0.5f);
}

TEST(TextTags, DefineFont4AndFontNameReadBack) {
    const std::vector<std::uint8_t> file = {1, 2, 3, 4};
    auto f4 = swf::read::Reader(swfbuild::define_font_4(6, "Face", true, false, file), 10).read_define_font_4();
    ASSERT_TRUE(f4);
    EXPECT_EQ(f4->id, 6);
    EXPECT_TRUE(f4->is_bold);
    EXPECT_FALSE(f4->is_italic);
    ASSERT_TRUE(f4->data);
    EXPECT_EQ(f4->data->size(), 4u);
    auto body = swfbuild::define_font_name(6, "Face", "(c)");
    // Checks the length only: a two-byte id, then "Face" and "(c)", each with a terminating zero,
    // 11 bytes in all.
    EXPECT_EQ(body.size(), 2u + 5u + 4u);
}

}  // namespace

}  // namespace text_tags_test
