// Shapes and static text from their definition tags: bounds from the tag
// headers, shapes parsed when first tested, instancing, definition swaps,
// drawings in shapes and clips, and the text snapshot.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/display/bitmap_cache.hpp"
#include "core/display/drawing.hpp"
#include "core/display/shape_object.hpp"
#include "core/display/static_text.hpp"
#include "core/display/tests/fixture.hpp"
#include "swf/tag_utils.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_display::shape_text_test {
namespace {

using pennon::testing::LogLines;
using pennon_common::tag_utils::SwfMovieData;
using pennon_common::tag_utils::SwfSlice;
using namespace testing;

// Holds the definitions in tag order, shapes apart from texts, so an index counts within its own
// kind.
struct Defined {
    std::vector<std::shared_ptr<GraphicShared>> shapes;
    std::vector<std::shared_ptr<TextShared>> texts;
};

// What the definition tags of a movie make, as the timeline's preload would.
Defined define_all(const SwfMovieData& movie) {
    Defined out;
    // The slice covers the whole movie and the reader walks the same bytes. That is what lets a
    // tag body be turned back into a subslice of it below.
    SwfSlice whole = SwfSlice::from(movie);
    swf::read::Reader reader(whole.data(), movie.version());
    auto walked = swf::tag_utils::decode_tags(reader, [&](swf::read::Reader& body, swf::TagCode code, std::uint32_t) {
        using swf::TagCode;
        // Picks the shape version from the tag code. Zero stands for a tag that isn't a shape,
        // which lets the branch below test the number itself.
        std::uint8_t shape_version = code == TagCode::DefineShape    ? 1
                                     : code == TagCode::DefineShape2 ? 2
                                     : code == TagCode::DefineShape3 ? 3
                                     : code == TagCode::DefineShape4 ? 4
                                                                     : 0;
        if (shape_version) {
            // A shape is handed a slice of its body, not the reader, because its records are
            // parsed later, at the first hit test. Text definitions are read from the reader
            // straight away.
            auto shared = GraphicShared::from_define_shape(whole.to_subslice(body.as_slice()), shape_version);
            EXPECT_TRUE(shared);
            if (shared) out.shapes.push_back(*shared);
        } else if (code == TagCode::DefineText || code == TagCode::DefineText2) {
            auto shared = TextShared::from_define_text(body, code == TagCode::DefineText ? 1 : 2);
            EXPECT_TRUE(shared);
            if (shared) out.texts.push_back(*shared);
        }
        // The walk stops at the End tag, and tags that define neither shapes nor text are passed
        // over.
        return swf::tag_utils::HandlerResult(code == swf::TagCode::End ? swf::tag_utils::ControlFlow::Exit
                                                                       : swf::tag_utils::ControlFlow::Continue);
    });
    EXPECT_TRUE(walked);
    return out;
}

SwfMovieData movie_of(const swfbuild::MovieBuilder& b) {
    auto data = SwfMovieData::from_data(b.build(), "file:///test.swf", std::nullopt);
    EXPECT_TRUE(data);
    return std::move(*data);
}

// A triangle over the lower-left half of (x0, y0)-(x1, y1).
swfbuild::ShapeBuilder triangle(std::uint8_t version, std::uint16_t id, std::int32_t x0, std::int32_t y0,
                                std::int32_t x1, std::int32_t y1) {
    swfbuild::ShapeBuilder s(version, id);
    s.bounds({x0, x1, y0, y1});
    // Version 4 alone carries separate edge bounds. They are drawn in by 10 on each side so that a
    // test can tell them from the shape bounds.
    if (version == 4) s.edge_bounds({x0 + 10, x1 - 10, y0 + 10, y1 - 10});
    auto fill = s.fill(swfbuild::Fill::solid({0, 0, 255, 255}));
    // move_to takes a position and line_to takes steps. The steps add up to zero, which closes the
    // outline. For (100, 200)-(1100, 1200) the corners are (100, 200), (100, 1200) and (1100,
    // 1200).
    s.move_to(x0, y0).fill1(fill).line_to(0, y1 - y0).line_to(x1 - x0, 0).line_to(x0 - x1, y0 - y1);
    return s;
}

TEST(ShapeTags, ShapesHoldTheirTagBoundsAndParseWhenFirstTested) {
    swfbuild::MovieBuilder b(10);
    // The version doubles as the character id, so shapes[v - 1] must have the id v.
    for (std::uint8_t v = 1; v <= 4; ++v) b.define_shape(triangle(v, v, 100, 200, 1100, 1200));
    b.show_frame().end();
    auto data = movie_of(b);
    auto defined = define_all(data);
    // A fatal check, because the loop below indexes the vector up to 3.
    ASSERT_EQ(defined.shapes.size(), 4u);
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto movie = SwfMovie::make(ctx.mc, SwfMovieData(data));
        for (std::uint8_t v = 1; v <= 4; ++v) {
            SCOPED_TRACE(int(v));
            const auto& shared = defined.shapes[v - 1];
            EXPECT_EQ(shared->id, v);
            auto g = make_graphic(ctx.mc, movie, shared);
            EXPECT_EQ(self_bounds(g, BoundsMode::Content), rect(100, 1100, 200, 1200));
            // The edge bounds of version 4 are the shape bounds drawn in by 10, so 100 to 1100
            // becomes 110 to 1090. The earlier versions give the shape bounds for both modes.
            EXPECT_EQ(self_bounds(g, BoundsMode::Edges),
                      v == 4 ? rect(110, 1090, 210, 1190) : rect(100, 1100, 200, 1200));
            // Must come before the hit test, which is what parses the shape. It shows that the
            // bounds queries above were answered from the tag header.
            EXPECT_FALSE(shared->shape.is_parsed());
            // The slanted side runs along y = x + 100 and the filled half lies where y is larger.
            // At x = 300 the side is at 400, so 1000 is inside; at x = 1000 it is at 1100, so 300
            // is outside.
            EXPECT_TRUE(hit_test_shape(ctx, g, pt(300, 1000), 0));
            EXPECT_TRUE(shared->shape.is_parsed());
            EXPECT_TRUE(shared->shape.used());
            EXPECT_EQ(shared->shape.get().shape_bounds, shared->bounds);
            EXPECT_FALSE(hit_test_shape(ctx, g, pt(1000, 300), 0)) << "inside the bounds, off the triangle";
        }
    });
}

TEST(ShapeTags, TheFrameShapeOfAMovieFfmpegWrote) {
    std::ifstream swf(DISPLAY_FIXTURES "/frames.swf", std::ios::binary);
    std::ifstream expect(DISPLAY_FIXTURES "/expect.txt");
    ASSERT_TRUE(swf && expect);
    // The empty braces make a default stream iterator, which marks the end of the file.
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(swf), {}};
    std::int32_t w = 0, hgt = 0;
    expect >> w >> hgt;
    auto data = SwfMovieData::from_data(bytes, "file:///frames.swf", std::nullopt);
    ASSERT_TRUE(data);
    // Has to run before the movie data is moved into SwfMovie::make below.
    auto defined = define_all(*data);
    ASSERT_FALSE(defined.shapes.empty());
    const auto& shared = defined.shapes.front();
    // ffmpeg gives the frame's shape its size in twips, one per pixel.
    EXPECT_EQ(shared->bounds, rect(0, w, 0, hgt));
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto g = make_graphic(ctx.mc, SwfMovie::make(ctx.mc, std::move(*data)), shared);
        // The centre of the frame is hit and a point one unit past its right edge is not, so the
        // parsed outline agrees with the stated width.
        EXPECT_TRUE(hit_test_shape(ctx, g, pt(w / 2, hgt / 2), 0));
        EXPECT_FALSE(hit_test_shape(ctx, g, pt(w + 1, hgt / 2), 0));
        EXPECT_EQ(shared->shape.get().shape_bounds, shared->bounds);
        EXPECT_FALSE(shared->shape.get().styles.fill_styles.empty());
    });
}

TEST(ShapeTags, ABodyThatNoLongerParsesGivesAnEmptyShape) {
    auto body = triangle(3, 5, 0, 0, 1000, 1000).body();
    body.resize(body.size() - 3);  // the records are cut short, the header is whole
    auto data = SwfMovieData::empty(10, std::nullopt);
    // The movie's bytes are replaced by the tag body alone, so the slice over the whole movie
    // starts right at the shape's id and bounds, where from_define_shape reads.
    data.data = std::make_shared<const std::vector<std::uint8_t>>(body);
    auto shared = GraphicShared::from_define_shape(SwfSlice::from(data), 3);
    // Making the definition succeeds because it needs no more than the header. The damage shows up
    // at the first hit test.
    ASSERT_TRUE(shared);
    EXPECT_EQ((*shared)->bounds, rect(0, 1000, 0, 1000));
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto g = make_graphic(ctx.mc, SwfMovie::make(ctx.mc, std::move(data)), *shared);
        // The capture has to be in place before the first hit test, since the warning is logged
        // while the shape is parsed.
        LogLines log("pennon_display::shape", LogLines::AllLevels);
        // In the uncut triangle the point (100, 900) would be a hit, as its slanted side runs
        // along y = x. The miss therefore comes from the failed parse.
        EXPECT_FALSE(hit_test_shape(ctx, g, pt(100, 900), 0));
        EXPECT_EQ(log.starting("Shape no longer parses: ").size(), 1u);
        const auto& shape = (*shared)->shape.get();
        EXPECT_TRUE(shape.shape.empty());
        // The parsed shape has invalid bounds, while the definition still has the 0 to 1000 from
        // its header, so the two can differ after a failure.
        EXPECT_EQ(shape.shape_bounds, invalid_rect());
        // The failed parse is kept as an empty shape. Trying again would log a second warning and
        // break the count below.
        EXPECT_FALSE(hit_test_shape(ctx, g, pt(100, 900), 0));
        EXPECT_EQ(log.lines().size(), 1u) << "parsed once";
    });
}

TEST(Shapes, AShapeSquashedFlatIsNeverHit) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto g = make_graphic(ctx.mc, make_movie(ctx.mc, 10, true), rect_shape(0, 0, 1000, 1000));
        pennon_render::Matrix flat;
        // With d at 0 each y becomes 0 and the matrix has no inverse, so a point on the stage
        // can't be mapped back to one point in the shape.
        flat.d = 0.0f;
        set_matrix(g, flat);
        EXPECT_EQ(bounds_with_transform(g, flat, BoundsMode::Content), rect(0, 1000, 0, 0));
        // The point lies on the flattened bounds, 0 to 1000 by 0 to 0, so a test by bounds alone
        // would report a hit.
        EXPECT_FALSE(hit_test_shape(ctx, g, pt(500, 0), 0));
    });
}

TEST(Shapes, InstancesShareTheDefinitionAndCopyTheDrawing) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 10, true);
        auto tmpl = make_graphic(ctx.mc, movie, rect_shape(0, 0, 400, 400));
        set_name(ctx, tmpl, "tmpl");
        set_x(tmpl, swf::Twips{60});
        tmpl.base_mut().rare_mut().scaling_grid = rect(1, 2, 3, 4);
        // Asking for the drawing creates it, and from then on the template's bounds come from the
        // drawing and not from the 400 by 400 square.
        Drawing* d = as_drawing(tmpl);
        d->set_line_style(swf::types::LineStyle{swf::Twips{20}, {}, {}, {}});
        d->draw_command(pennon_render::DrawCommand::line_to(100, 0));
        auto& rec = tmpl.as<GraphicRecord>().write(ctx.mc);
        // Gives the template some render state, so the copy can be checked for taking it over. The
        // reference rec stays in use for the comparisons below.
        rec.nine_slice = SlicedCell(new SlicedEntry{{}, {}, 1.0f, std::make_shared<pennon_render::NullShapeHandle>()});
        rec.draw_value32 = 7;

        auto copy = instantiate_graphic(ctx.mc, tmpl);
        const auto& c = *copy.as<GraphicRecord>();
        EXPECT_EQ(c.shared, rec.shared);
        EXPECT_EQ(x(copy), swf::Twips{60});
        EXPECT_TRUE(c.name.has_value());
        EXPECT_EQ(copy.base().rare->scaling_grid, rect(1, 2, 3, 4));
        // Equal contents at a different address: the copy has its own rare data, so a later change
        // to one object's scaling grid doesn't reach the other.
        EXPECT_NE(copy.base().rare.get(), tmpl.base().rare.get());
        EXPECT_EQ(c.draw_value32, 7u);
        // The slice entry's shape handle, unlike the rare data and the drawing, is shared between
        // template and copy.
        EXPECT_EQ(c.nine_slice->handle, rec.nine_slice->handle);
        // Fatal, because the next step draws into the copy and the bounds checks make sense only
        // when the two drawings are separate.
        ASSERT_NE(c.drawing.get(), rec.drawing.get());
        // The copied drawing goes on from where the template's ended, at (100, 0), so the copy's
        // bounds grow to 900 in y while the template's stay flat. Edges bounds leave out the line
        // width of 20, which keeps the numbers exact.
        as_drawing(copy)->draw_command(pennon_render::DrawCommand::line_to(100, 900));
        EXPECT_EQ(self_bounds(copy, BoundsMode::Edges), rect(0, 100, 0, 900));
        EXPECT_EQ(self_bounds(tmpl, BoundsMode::Edges), rect(0, 100, 0, 0)) << "the template keeps its drawing";
    });
}

TEST(Shapes, ReplacingTheDefinitionTakesOnlyTheRightKind) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 8, false);
        auto next_shape = make_graphic(ctx.mc, movie, rect_shape(0, 0, 50, 50));
        auto next_text = make_static_text(ctx.mc, movie, std::make_shared<TextShared>());
        LogLines log("pennon_display::shape", LogLines::AllLevels);
        // The entry is what the library has under the id, with nullopt for a character that can't
        // be displayed. A null warning means that nothing may be logged.
        struct Case {
            DisplayObject obj;
            std::optional<DisplayObject> entry;
            bool takes;
            const char* warning;
        };
        // Each case gets an object of its own, as a replacement changes the object it is applied
        // to.
        auto shape = [&] { return make_graphic(ctx.mc, movie, rect_shape(0, 0, 10, 10)); };
        auto text = [&] { return make_static_text(ctx.mc, movie, std::make_shared<TextShared>()); };
        Case cases[] = {
            {shape(), next_shape, true, nullptr},
            {shape(), std::nullopt, false, "PlaceObject: expected Graphic at character ID 9"},  // a sound
            {shape(), next_text, false, "PlaceObject: expected Graphic at character ID 9"},
            {text(), next_text, true, nullptr},
            {text(), next_shape, false, "PlaceObject: expected text at character ID 9"},
        };
        for (auto& c : cases) {
            // The log keeps the lines of the earlier cases, so the count before the call is what a
            // new warning is measured against.
            auto before = log.lines().size();
            bool is_shape = c.obj.kind() == Kind::Graphic;
            // The definition is compared by address, which shows whether it was swapped even when
            // two definitions have equal contents.
            const void* old = is_shape ? static_cast<const void*>(c.obj.as<GraphicRecord>()->shared.get())
                                       : c.obj.as<StaticTextRecord>()->shared.get();
            if (is_shape) {
                auto& r = c.obj.as<GraphicRecord>().write(ctx.mc);
                // Puts in render state that belongs to the old definition, so the checks at the
                // end can see a successful swap clear it.
                r.draw_value32 = 3;
                r.nine_slice =
                    SlicedCell(new SlicedEntry{{}, {}, 1.0f, std::make_shared<pennon_render::NullShapeHandle>()});
            }
            replace_with(ctx, c.obj, 9, c.entry);
            const void* now = is_shape ? static_cast<const void*>(c.obj.as<GraphicRecord>()->shared.get())
                                       : c.obj.as<StaticTextRecord>()->shared.get();
            EXPECT_EQ(now != old, c.takes);
            // Expected in each case, so a refused replacement also leaves the object with its
            // cache marked invalid.
            EXPECT_TRUE(c.obj.base().has(flag::CACHE_INVALIDATED));
            auto lines = log.lines();
            if (c.warning) {
                ASSERT_EQ(lines.size(), before + 1);
                EXPECT_EQ(lines.back(), c.warning);
            } else {
                EXPECT_EQ(lines.size(), before);
            }
            if (is_shape && c.takes) {
                // The old number and handle were made for the previous shape. Keeping them after a
                // swap would leave the object tied to the wrong geometry.
                EXPECT_EQ(c.obj.as<GraphicRecord>()->draw_value32, 0u);
                EXPECT_FALSE(c.obj.as<GraphicRecord>()->nine_slice->handle);
            }
        }
    });
}

TEST(Shapes, ADrawingStandsForTheDefinitionInShapesAndJoinsClips) {
    using pennon_render::DrawCommand;
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 10, true);
        auto g = make_graphic(ctx.mc, movie, rect_shape(0, 0, 100, 100));
        // The first call creates an empty drawing and later calls return the same one. In a shape
        // the drawing takes the definition's place at once, so merely asking for it leaves the
        // object without valid bounds.
        Drawing* d = as_drawing(g);
        ASSERT_TRUE(d);
        EXPECT_EQ(as_drawing(g), d);
        EXPECT_FALSE(is_valid(self_bounds(g, BoundsMode::Content))) << "an empty drawing";
        d->new_fill(swf::types::FillStyle(swf::Color::rgb(1, 2, 3)), std::nullopt);
        // The pen starts at the origin and the fill closes the outline back to it, giving the
        // corners (0, 0), (2000, 1000), (2000, 2000) and (1000, 2000).
        for (auto [px, py] : {std::pair{2000, 1000}, {2000, 2000}, {1000, 2000}})
            d->draw_command(DrawCommand::line_to(px, py));
        EXPECT_EQ(self_bounds(g, BoundsMode::Content), rect(0, 2000, 0, 2000));
        // The point (90, 10) is inside the definition's square but above the drawing's upper side,
        // which is at y = 45 for x = 90.
        EXPECT_FALSE(hit_test_shape(ctx, g, pt(90, 10), 0)) << "the definition no longer counts";
        EXPECT_TRUE(hit_test_shape(ctx, g, pt(1500, 1500), 0));

        auto clip = make(ctx, Kind::MovieClip, movie);
        EXPECT_FALSE(allow_as_mask(clip));
        // The flag has to be set before the recheck, which provides the bitmap_cache that the next
        // line dereferences.
        clip.base_mut().set(flag::CACHE_AS_BITMAP, true);
        recheck_cache_as_bitmap(clip);
        // Gives the cache a non-zero matrix entry, so that the invalid state seen below is the
        // work of as_drawing.
        clip.base().bitmap_cache->matrix[0] = 1.0f;
        Drawing* cd = as_drawing(clip);
        EXPECT_TRUE(clip.base().bitmap_cache->is_invalidated()) << "a new drawing invalidates the clip's cache";
        // An empty drawing is enough: the clip was refused as a mask before as_drawing and is
        // accepted before anything is drawn.
        EXPECT_TRUE(allow_as_mask(clip));
        cd->new_fill(swf::types::FillStyle(swf::Color::rgb(1, 2, 3)), std::nullopt);
        cd->draw_command(DrawCommand::move_to(-500, -500));
        for (auto [px, py] : {std::pair{0, -500}, {0, 0}, {-500, 0}}) cd->draw_command(DrawCommand::line_to(px, py));
        insert_at_index(ctx, clip, make_graphic(ctx.mc, movie, rect_shape(0, 0, 100, 100)), 0);
        // A clip joins its drawing to its children, unlike a shape. The drawing spans -500 to 0
        // and the child 0 to 100, so the union is -500 to 100 on both axes.
        EXPECT_EQ(bounds_with_transform(clip, pennon_render::Matrix::identity(), BoundsMode::Content),
                  rect(-500, 100, -500, 100));
        EXPECT_TRUE(hit_test_shape(ctx, clip, pt(-250, -250), 0)) << "the clip's drawing";
        EXPECT_TRUE(hit_test_shape(ctx, clip, pt(50, 50), 0)) << "its child";
        EXPECT_TRUE(hit_test_shape(ctx, clip, pt(-250, -250), hit::SKIP_CHILDREN));
        // Leaving out the children drops the hit at (50, 50) but not the one at (-250, -250),
        // which belongs to the clip itself.
        EXPECT_FALSE(hit_test_shape(ctx, clip, pt(50, 50), hit::SKIP_CHILDREN));
        // The point is inside the joined bounds but in neither square, so the hit test can't stop
        // at the bounds.
        EXPECT_FALSE(hit_test_shape(ctx, clip, pt(-250, 50), 0));

        // Bitmaps and texts have no drawing, so a caller must be ready for a null pointer.
        EXPECT_EQ(as_drawing(make(ctx, Kind::Bitmap, movie)), nullptr);
        EXPECT_EQ(as_drawing(make(ctx, Kind::Text, movie)), nullptr);
    });
}

// DefineText (version 1) or DefineText2 with one record of three glyphs.
swfbuild::Bytes define_text_body(std::uint8_t version, std::uint16_t id) {
    swfbuild::ByteWriter w;
    // The rectangle is given as x range, then y range. The matrix scales x by 2 and moves by (40,
    // 60), values the text test reads back.
    w.u16(id).rect({100, 2100, -300, 500}).matrix(swfbuild::Matrix::scale(2.0, 1.0, 40, 60));
    w.u8(6).u8(10);  // glyph and advance bits
    // The flag bits announce the fields that follow: font id, colour and the two offsets. What is
    // written next must match them in number and order, or the reader takes one field for another.
    w.u8(0x80 | 0x08 | 0x04 | 0x02 | 0x01).u16(7);
    // Version 1 colours have three bytes and version 2 colours a fourth for alpha, so the wrong
    // branch would shift all that follows by one byte.
    if (version == 1) w.rgb({10, 20, 30});
    else w.rgba({10, 20, 30, 128});
    w.i16(100).i16(400).u16(240).u8(3);
    {
        // The bit writer appends to the same buffer, and the block ends it before the closing byte
        // is written. Three glyphs of 6 + 10 bits make 48 bits, exactly 6 bytes. Index 33 needs
        // all 6 index bits.
        swfbuild::BitWriter bits(w.data());
        for (std::uint32_t g : {1u, 2u, 33u}) bits.ubits(6, g).sbits(10, 200);
    }
    // A zero byte where the next record would begin ends the list.
    w.u8(0);
    return w.take();
}

TEST(StaticText, TextsHoldTheirTagBoundsAndAreHitOnlyByTheirGlyphs) {
    swfbuild::MovieBuilder b(8);
    // The tag codes 11 and 33 are DefineText and DefineText2, so define_all parses the first body
    // as version 1 and the second as version 2.
    b.raw(11, define_text_body(1, 3)).raw(33, define_text_body(2, 4)).show_frame().end();
    auto data = movie_of(b);
    auto defined = define_all(data);
    ASSERT_EQ(defined.texts.size(), 2u);
    for (const auto& t : defined.texts) {
        EXPECT_EQ(t->bounds, rect(100, 2100, -300, 500));
        EXPECT_FLOAT_EQ(t->text_matrix.a, 2.0f);
        EXPECT_EQ(t->text_matrix.tx, swf::Twips{40});
        ASSERT_EQ(t->records.size(), 1u);
        const auto& r = t->records[0];
        EXPECT_EQ(r.font_id, 7);
        EXPECT_EQ(r.height, swf::Twips{240});
        EXPECT_EQ(r.glyphs.size(), 3u);
        EXPECT_EQ(r.glyphs[2].index, 33u);
        EXPECT_EQ(r.glyphs[2].advance, 200);
    }
    // The alpha byte is written for version 2 alone, so it is checked on the second text, outside
    // the shared loop.
    EXPECT_EQ(defined.texts[1]->records[0].color->a, 128);
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto movie = SwfMovie::make(ctx.mc, SwfMovieData(data));
        auto text = make_static_text(ctx.mc, movie, defined.texts[0]);
        EXPECT_EQ(self_bounds(text, BoundsMode::Content), rect(100, 2100, -300, 500));
        EXPECT_FALSE(static_text_chars(ctx, text)) << "its font is not in the library";
        // Without a font no glyph is hit; advanced rendering needs only the bounds.
        EXPECT_FALSE(hit_test_shape(ctx, text, pt(500, 0), 0));
        // With this setting the test goes by the bounds, so no font is needed. The corner (2100,
        // 500) itself counts as inside and 2101 is already a miss.
        text.as<StaticTextRecord>().write(ctx.mc).render_settings.use_advanced_rendering = true;
        EXPECT_TRUE(hit_test_shape(ctx, text, pt(2100, 500), 0));
        EXPECT_FALSE(hit_test_shape(ctx, text, pt(2101, 500), 0));
        set_visible(ctx, text, false);
        // The point is within the bounds and would hit under the setting above, so the miss comes
        // from the text being invisible.
        EXPECT_FALSE(hit_test_shape(ctx, text, pt(500, 0), hit::SKIP_INVISIBLE));

        // Must come before the copy is made, as the copy is expected to be visible.
        set_visible(ctx, text, true);
        auto copy = instantiate_text(ctx.mc, text);
        // The copy shares the definition by pointer and takes over the render settings of the text
        // it is made from.
        EXPECT_EQ(copy.as<StaticTextRecord>()->shared, defined.texts[0]);
        EXPECT_TRUE(copy.as<StaticTextRecord>()->render_settings.use_advanced_rendering);
        EXPECT_TRUE(copy.base().has(flag::VISIBLE));

        // A snapshot of a clip whose static texts miss their fonts is empty.
        auto clip = make(ctx, Kind::MovieClip, movie);
        insert_at_index(ctx, clip, text, 0);
        insert_at_index(ctx, clip, copy, 1);
        auto snap = TextSnapshot::make(ctx, clip);
        EXPECT_TRUE(snap->entries().empty());
        EXPECT_TRUE(snap->get_text(0, 10, true).is_empty());
    });
}

TEST(StaticText, SnapshotTextClampsItsRange) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 10, true);
        // The last argument is the position of the entry's first character in the whole snapshot,
        // so an entry after "ab" starts at 2.
        auto entry = [&](const char* chars, std::uint32_t first) {
            return TextSnapshotEntry{make(ctx, Kind::Text, movie), pennon_wstr::WString::from_utf8(chars), first};
        };
        TextSnapshot five({entry("hello", 0)});
        TextSnapshot two({entry("ab", 0), entry("cd", 2)});
        struct Case {
            const TextSnapshot* snap;
            std::int32_t from, to;
            bool line_endings;
            // The end is exclusive: 1 to 3 over "ab" and "cd" gives b and c. Both ends are
            // clamped, so -5 to 100 gives all of "hello", and at least one character is returned,
            // so 0 to 0 gives "h" and 4 to 2 gives "o". A line feed goes between entries but not
            // before the first one taken, so 2 to 4 is plain "cd".
            const char* expect;
        } cases[] = {
            {&five, 0, 0, false, "h"},  {&five, -5, 100, false, "hello"}, {&five, 4, 2, false, "o"},
            {&two, 1, 3, true, "b\nc"}, {&two, 1, 3, false, "bc"},        {&two, 0, 4, true, "ab\ncd"},
            {&two, 2, 4, true, "cd"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.from << ".." << c.to);
            EXPECT_EQ(utf8(c.snap->get_text(c.from, c.to, c.line_endings)), c.expect);
        }
        // The rule of at least one character gives way when there are no entries, and the result
        // is an empty string.
        EXPECT_TRUE(TextSnapshot({}).get_text(0, 5, true).is_empty());
    });
}

}  // namespace
}  // namespace pennon_display::shape_text_test
