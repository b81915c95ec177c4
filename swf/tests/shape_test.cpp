// Shapes and styles: every style kind in every shape version, shape records,
// new styles mid-shape, corrections and leniencies.
#include <gtest/gtest.h>

#include "swf/read.hpp"
#include "swf/tests/support/log_capture.hpp"
#include "swf/types/shape.hpp"
#include "swfbuild/swf_builder.hpp"

namespace shape_test {

namespace {

using namespace swf::types;
using swf::read::Reader;
using swfbuild::Bytes;
using swfbuild::Fill;
using swfbuild::Line;
using swfbuild::ShapeBuilder;

// Expected colour of a read style: shape versions 1 and 2 store no alpha, so the reader has to
// supply 255. Red with alpha 128 is expected as 255 in version 2 and as 128 in version 3.
Color rgba(swfbuild::Rgba c, std::uint8_t version) {
    return Color{c.r, c.g, c.b, version >= 3 ? c.a : std::uint8_t(255)};
}

TEST(Shape, EveryFillKindInEveryVersion) {
    const swfbuild::Rgba red{255, 0, 0, 128}, blue{0, 0, 255, 64};
    swfbuild::Matrix gm = swfbuild::Matrix::scale(0.5, 0.25, 100, -50);
    for (std::uint8_t v = 1; v <= 4; ++v) {
        ShapeBuilder b(v, 7);
        b.bounds({-20, 400, 0, 300});
        b.fill(Fill::solid(red));
        auto lin = Fill::linear({{0, red}, {255, blue}}, gm);
        lin.spread = 1;
        lin.interpolation = 1;
        b.fill(lin);
        auto rad = Fill::radial({{10, blue}, {20, red}, {30, blue}});
        rad.spread = 2;
        b.fill(rad);
        b.fill(Fill::focal_gradient({{0, red}, {255, blue}}, -0.5));
        // The low two bits of the type switch features off: bit 0 set means not repeating, bit 1
        // set means not smoothed. So 0x41 may smooth but does not repeat, and 0x42 repeats but
        // does not smooth.
        for (std::uint8_t t = 0x40; t <= 0x43; ++t) b.fill(Fill::bitmap(9, swfbuild::Matrix::translate(40, 60), t));
        b.line(Line{40, blue, 0, 0, std::nullopt});
        auto body = b.body();
        // The same bytes are read under two SWF versions because the version alone changes the
        // result: under 7 the bitmap fills read as unsmoothed, under 8 types 0x40 and 0x41 read as
        // smoothed.
        for (std::uint8_t swf_version : {7, 8}) {
            Reader r(body, swf_version);
            auto shape = r.read_define_shape(v);
            ASSERT_TRUE(shape) << int(v) << ": " << shape.error().to_string();
            EXPECT_EQ(shape->version, v);
            EXPECT_EQ(shape->id, 7);
            EXPECT_EQ(shape->shape_bounds.x_min.get(), -20);
            EXPECT_EQ(shape->shape_bounds.y_max.get(), 300);
            const auto& f = shape->styles.fill_styles;
            ASSERT_EQ(f.size(), 8u);
            EXPECT_EQ(*f[0].get_if<Color>(), rgba(red, v));
            auto* l = f[1].get_if<LinearGradient>();
            ASSERT_NE(l, nullptr);
            EXPECT_EQ(l->gradient.spread, GradientSpread::Reflect);
            EXPECT_EQ(l->gradient.interpolation, GradientInterpolation::LinearRgb);
            // Matrix scales are 16.16 fixed point: 0.5 * 65536 = 32768, and 0.25 gives 16384.
            EXPECT_EQ(l->gradient.matrix.a.get(), 32768);
            EXPECT_EQ(l->gradient.matrix.d.get(), 16384);
            EXPECT_EQ(l->gradient.matrix.tx.get(), 100);
            EXPECT_EQ(l->gradient.matrix.ty.get(), -50);
            ASSERT_EQ(l->gradient.records.size(), 2u);
            EXPECT_EQ(l->gradient.records[1].ratio, 255);
            EXPECT_EQ(l->gradient.records[1].color, rgba(blue, v));
            auto* rg = f[2].get_if<RadialGradient>();
            ASSERT_NE(rg, nullptr);
            EXPECT_EQ(rg->gradient.spread, GradientSpread::Repeat);
            EXPECT_EQ(rg->gradient.records.size(), 3u);
            auto* fg = f[3].get_if<FocalGradient>();
            ASSERT_NE(fg, nullptr);  // accepted in every version
            // The focal point is 8.8 fixed point: -0.5 * 256 = -128.
            EXPECT_EQ(fg->focal_point.get(), -128);
            for (int i = 0; i < 4; ++i) {
                auto* bf = f[4 + i].get_if<BitmapFill>();
                ASSERT_NE(bf, nullptr);
                EXPECT_EQ(bf->id, 9);
                EXPECT_EQ(bf->matrix.tx.get(), 40);
                EXPECT_EQ(bf->is_repeating, (i & 1) == 0) << i;
                EXPECT_EQ(bf->is_smoothed, (i & 2) == 0 && swf_version >= 8) << i;
            }
            ASSERT_EQ(shape->styles.line_styles.size(), 1u);
            EXPECT_EQ(shape->styles.line_styles[0].width.get(), 40);
            // Before version 4 the tag holds no edge bounds and no flags, so the reader fills them
            // in: the edge bounds copy the shape bounds, and the flags say non-scaling strokes.
            if (v < 4) {
                EXPECT_EQ(*shape->styles.line_styles[0].fill_style.get_if<Color>(), rgba(blue, v));
                EXPECT_EQ(shape->flags.bits, ShapeFlag::HAS_NON_SCALING_STROKES);
                EXPECT_EQ(shape->edge_bounds, shape->shape_bounds);
            }
            EXPECT_TRUE(r.empty());
        }
    }
}

TEST(Shape, LineStyle2WithFillMiterAndCorrections) {
    swf_test::LogCapture log;
    ShapeBuilder b(4, 1);
    b.edge_bounds({1, 2, 3, 4}).flags(0xFF);
    // Bits 0x0030 hold the join, and the value 0x0020 in them brings a miter limit between the
    // flags and the colour. The limit is 8.8 fixed point, so 2.5 reads as 640.
    Line miter{60, {1, 2, 3, 4}, 0x0020 | 0x0001 | 0x0400, 2.5, std::nullopt};
    // 0x0008 says that a full fill style takes the place of the colour. The join here is not a
    // miter, so no limit is stored and it reads as 0.
    Line filled{80, {}, 0x0008 | 0x0010, 0, Fill::linear({{0, {9, 9, 9, 9}}})};
    // Each two-bit field, 0x0030 for the join, 0x00C0 for the start cap and 0x0300 for the end
    // cap, holds 3, which names no style. Of the sum 0x0BF0 just 0x0800 survives the read.
    Line bad_join{20, {5, 6, 7, 8}, 0x0030 | 0x00C0 | 0x0300 | 0x0800, 0, std::nullopt};
    b.line(miter);
    b.line(filled);
    b.line(bad_join);
    auto body = b.body();
    Reader r(body, 10);
    auto shape = r.read_define_shape(4);
    ASSERT_TRUE(shape) << shape.error().to_string();
    EXPECT_EQ(shape->flags.bits, 0x07);
    EXPECT_EQ(shape->edge_bounds.x_max.get(), 2);
    const auto& ls = shape->styles.line_styles;
    ASSERT_EQ(ls.size(), 3u);
    EXPECT_EQ(ls[0].flags.bits, 0x0421);
    EXPECT_EQ(ls[0].miter_limit.get(), 640);
    EXPECT_EQ(*ls[0].fill_style.get_if<Color>(), (Color{1, 2, 3, 4}));
    EXPECT_TRUE(ls[1].flags.contains(LineStyleFlag::HAS_FILL));
    EXPECT_EQ(ls[1].miter_limit.get(), 0);
    EXPECT_NE(ls[1].fill_style.get_if<LinearGradient>(), nullptr);
    // Join, start cap and end cap of 3 are cleared; the reserved bit stays; no
    // miter limit is read, so the next bytes are the colour.
    EXPECT_EQ(ls[2].flags.bits, 0x0800);
    EXPECT_EQ(*ls[2].fill_style.get_if<Color>(), (Color{5, 6, 7, 8}));
    EXPECT_EQ(log.count("Invalid line join style"), 1);
    EXPECT_EQ(log.count("Invalid line start cap style"), 1);
    EXPECT_EQ(log.count("Invalid line end cap style"), 1);

    // HAS_FILL has to go together with the gradient, since the flag tells whether a fill style or
    // a plain colour belongs to the line.
    auto plain = ls[1].with_color(Color{1, 1, 1, 1});
    EXPECT_FALSE(plain.flags.contains(LineStyleFlag::HAS_FILL));
    EXPECT_EQ(*plain.fill_style.get_if<Color>(), (Color{1, 1, 1, 1}));
}

TEST(Shape, RecordsWithNewStylesMidShape) {
    ShapeBuilder b(1, 3);
    auto fill = b.fill(Fill::solid({1, 2, 3}));
    b.line(Line{20, {4, 5, 6}, 0, 0, std::nullopt});
    b.move_to(100, -100).fill0(fill).line_style(1);
    b.line_to(300, 0).line_to(0, 300).line_to(-300, 200).curve_to(10, 20, -30, 40);
    b.line_to(65535, 0);  // 17-bit deltas
    // 255 RGB fills in version 1 (a count byte of 0xFF), then edges with 8-bit indexes.
    std::vector<Fill> many(255, Fill::solid({7, 8, 9}));
    // From version 2 on a count byte of 0xFF announces a 16-bit count, but in version 1 it is the
    // count itself. Taking two more bytes here would lose the position in the stream.
    b.new_styles(many, {});
    // Index 200 needs eight bits while the single fill at the start fits in one, so the reader has
    // to switch to the index widths that come with the new styles.
    b.fill1(200).move_to(0, 0).line_to(0, -5);
    auto body = b.body();
    body.push_back(0xAB);  // trailing byte stays unread
    Reader r(body, 6);
    auto shape = r.read_define_shape(1);
    ASSERT_TRUE(shape) << shape.error().to_string();
    const auto& recs = shape->shape;
    // Three style changes, five lines and one curve; the end record closes the list without being
    // stored in it.
    ASSERT_EQ(recs.size(), 9u);
    auto* first = recs[0].get_if<StyleChange>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->data->move_to, (Point<Twips>{Twips{100}, Twips{-100}}));
    EXPECT_EQ(first->data->fill_style_0, 1u);
    EXPECT_FALSE(first->data->fill_style_1);
    EXPECT_EQ(first->data->line_style, 1u);
    EXPECT_EQ(recs[1].get_if<StraightEdge>()->delta, (PointDelta<Twips>{Twips{300}, Twips{0}}));
    EXPECT_EQ(recs[2].get_if<StraightEdge>()->delta, (PointDelta<Twips>{Twips{0}, Twips{300}}));
    EXPECT_EQ(recs[3].get_if<StraightEdge>()->delta, (PointDelta<Twips>{Twips{-300}, Twips{200}}));
    auto* curve = recs[4].get_if<CurvedEdge>();
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->control_delta, (PointDelta<Twips>{Twips{10}, Twips{20}}));
    EXPECT_EQ(curve->anchor_delta, (PointDelta<Twips>{Twips{-30}, Twips{40}}));
    EXPECT_EQ(recs[5].get_if<StraightEdge>()->delta.dx.get(), 65535);
    auto* styles = recs[6].get_if<StyleChange>();
    ASSERT_TRUE(styles && styles->data->new_styles);
    EXPECT_EQ(styles->data->new_styles->fill_styles.size(), 255u);
    EXPECT_EQ(*styles->data->new_styles->fill_styles[254].get_if<Color>(), (Color{7, 8, 9, 255}));
    auto* after = recs[7].get_if<StyleChange>();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->data->fill_style_1, 200u);
    EXPECT_EQ(after->data->move_to, (Point<Twips>{}));
    EXPECT_EQ(recs[8].get_if<StraightEdge>()->delta.dy.get(), -5);
    EXPECT_EQ(r.remaining(), 1u);
    EXPECT_EQ(*r.read_u8(), 0xAB);

    // Deep copies compare equal and own their records.
    Shape copy = *shape;
    EXPECT_EQ(copy, *shape);
    // The data of a style change sits behind a pointer, so the equality above has to compare what
    // is pointed to, not the addresses.
    EXPECT_NE(copy.shape[0].get_if<StyleChange>()->data.get(), first->data.get());
}

TEST(Shape, GradientEdgeCases) {
    struct Case {
        Bytes fill;  // a FILLSTYLE
        std::uint8_t shape_version;
        std::size_t consumed;
        // True where the gradient has no colour records and the fill turns into solid black. Type
        // 0x13 still has its two focal point bytes read, 3 + 2 = 5. The last case has one record
        // of ratio and RGB, 3 + 1 + 3 = 7.
        bool black;
    };
    // Type, MATRIX (identity: 1 byte), gradient byte.
    for (const auto& c : {Case{{0x10, 0x00, 0x00}, 3, 3, true}, Case{{0x13, 0x00, 0x00, 0x80, 0x00}, 3, 5, true},
                          Case{{0x12, 0x00, 0x01, 5, 1, 2, 3}, 2, 7, false}}) {
        Bytes bytes = c.fill;
        // An extra byte that must stay unread, so that reading too far shows up as well as
        // stopping short.
        bytes.push_back(0xEE);
        Reader r(bytes, 10);
        auto f = r.read_fill_style(c.shape_version);
        ASSERT_TRUE(f);
        EXPECT_EQ(bytes.size() - r.remaining(), c.consumed);
        if (c.black) {
            EXPECT_EQ(*f->get_if<Color>(), Color::black());
        }
    }
    // Gradient byte 0xFF: spread 3 reads Pad, interpolation 3 reads Rgb, 15 records.
    Bytes g = {0x00, 0xFF};
    // Each record is a ratio and four colour bytes, as version 3 stores alpha: 2 + 15 * 5 = 77
    // bytes in all, and the read must use them up.
    for (int i = 0; i < 15; ++i) g.insert(g.end(), {std::uint8_t(i), 1, 2, 3, 4});
    Reader r(g, 10);
    auto grad = r.read_gradient(3);
    ASSERT_TRUE(grad && *grad);
    EXPECT_EQ((*grad)->spread, GradientSpread::Pad);
    EXPECT_EQ((*grad)->interpolation, GradientInterpolation::Rgb);
    EXPECT_EQ((*grad)->records.size(), 15u);
    EXPECT_TRUE(r.empty());

    // An unknown type is bad data, not an early end, even though no byte follows it.
    Bytes bad = {0x11};
    Reader br(bad, 10);
    auto e = br.read_fill_style(1);
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error().to_string(), "Invalid data: Invalid fill style.");
}

TEST(Shape, MoveToOfWidthZeroAndVerticalEdges) {
    // Record bits: 0 00001 (move) 00000 (width 0); then straight vertical n=15 dy=-65536;
    // then end.
    std::vector<std::uint8_t> bytes;
    {
        swfbuild::BitWriter w(bytes);
        // A coordinate width of 0 means that no coordinate bits follow and both read as 0.
        w.bit(false).ubits(5, 1).ubits(5, 0);
        // The stored width 15 means 15 + 2 = 17 bits, and -65536 is the lowest value they can
        // hold.
        w.bit(true).bit(true).ubits(4, 15).bit(false).bit(true).sbits(17, -65536);
        w.bit(false).ubits(5, 0);
    }
    swf::read::BitReader bits(bytes);
    ShapeContext ctx{10, 1, 0, 0};
    Reader r(bytes, 10);
    // The position in bits carries over from call to call: records are not byte aligned, and the
    // 11, 25 and 6 bits written above follow one another directly.
    auto a = r.read_shape_record(bits, ctx);
    ASSERT_TRUE(a && *a);
    EXPECT_EQ((*a)->get_if<StyleChange>()->data->move_to, (Point<Twips>{}));
    auto b = r.read_shape_record(bits, ctx);
    ASSERT_TRUE(b && *b);
    EXPECT_EQ((*b)->get_if<StraightEdge>()->delta, (PointDelta<Twips>{Twips{0}, Twips{-65536}}));
    auto end = r.read_shape_record(bits, ctx);
    ASSERT_TRUE(end);
    // The end record is a successful read with no value, which keeps it apart from an error.
    EXPECT_FALSE(*end);
}

TEST(Shape, BodyEndingBeforeTheEndRecordFails) {
    ShapeBuilder b(3, 1);
    b.fill(Fill::solid({1, 2, 3, 4}));
    b.move_to(0, 0).fill0(1).line_to(100, 100).line_to(-100, 0);
    auto body = b.body();
    // Each proper prefix, from empty to one byte short, must fail as end of data; a cut shape is
    // not returned in part.
    for (std::size_t cut = 0; cut < body.size(); ++cut) {
        Bytes part(body.begin(), body.begin() + cut);
        Reader r(part, 10);
        auto shape = r.read_define_shape(3);
        ASSERT_FALSE(shape) << cut;
        EXPECT_TRUE(shape.error().is_eof()) << cut;
    }
}

TEST(Shape, GlyphOutlines) {
    ShapeBuilder g(1, 0);
    g.move_to(0, 0).fill1(1).line_to(500, 0).curve_to(100, 100, -100, 100).line_to(-500, -200);
    auto glyph = g.glyph();
    Reader r(glyph, 8);
    // A glyph is a bare list of records, without bounds or style arrays, so fill index 1 refers to
    // no style in the data.
    auto recs = r.read_glyph_shape();
    ASSERT_TRUE(recs);
    ASSERT_EQ(recs->size(), 4u);
    EXPECT_EQ((*recs)[0].get_if<StyleChange>()->data->fill_style_1, 1u);
    EXPECT_TRUE(r.empty());
}

}  // namespace

}  // namespace shape_test
