// BitmapData.draw of display objects and bitmaps: through the CPU renderer,
// into itself from a copy, and objects with filters drawn through textures of
// their own.
#include <gtest/gtest.h>

#include "core/bitmap/bitmap_tracking.hpp"
#include "core/bitmap/pixel_ops.hpp"
#include "core/display/bitmap_object.hpp"
#include "core/render_display/bitmap_draw.hpp"
#include "core/render_display/filtered_draw.hpp"
#include "core/render_display/mask_scroll.hpp"
#include "core/timeline/tests/harness.hpp"
#include "render/software/backend/software_backend.hpp"
#include "testlib/logs/log_lines.hpp"

namespace bitmap_draw_test {

namespace {

using pennon_bitmap::BitmapData;
using pennon_timeline::testing::TimelinePlayer;
namespace pr = pennon_render;
namespace rd = pennon_render_display;

// Carries the region given to render_offscreen on to resolve_sync_handle, which sizes its answer
// from it. The handle from apply_filter is the same type with its region left unset.
struct ReadBack final : pr::SyncHandle {
    pr::PixelRegion region;
};

// Keeps what it was asked to draw; reads back transparent black.
class RecordingRenderer final : public pr::NullRenderer {
public:
    RecordingRenderer() : NullRenderer({100, 100, 1.0}) {}
    bool is_offscreen_supported() const override { return true; }
    bool is_filter_supported(const pr::Filter&) const override { return true; }
    // The size is noted before the base class is asked, so it is kept whether or not that call
    // succeeds. Tests read the count and sizes to see how a filtered object was drawn.
    std::expected<pr::BitmapHandle, pr::Error> create_texture_for_draw(std::uint32_t w, std::uint32_t h) override {
        textures.emplace_back(w, h);
        return NullRenderer::create_texture_for_draw(w, h);
    }
    // The target and command list are moved into `drawn`, so a test can inspect them after the
    // draw has returned. The region goes into the handle because the later readback is given no
    // other size.
    std::unique_ptr<pr::SyncHandle> render_offscreen(pr::BitmapHandle target, pr::CommandList commands,
                                                     pr::StageQuality, pr::PixelRegion region) override {
        drawn.push_back({std::move(target), std::move(commands)});
        auto sync = std::make_unique<ReadBack>();
        sync->region = region;
        return sync;
    }
    // Only counts the call; no texture changes, so tests using this renderer check passes and
    // sizes, not filtered pixels.
    std::unique_ptr<pr::SyncHandle> apply_filter(pr::BitmapHandle, std::pair<std::uint32_t, std::uint32_t>,
                                                 std::pair<std::uint32_t, std::uint32_t>, pr::BitmapHandle,
                                                 std::pair<std::uint32_t, std::uint32_t>, const pr::Filter&) override {
        ++filtered;
        return std::make_unique<ReadBack>();
    }
    // The unchecked cast holds because the handles this class makes are ReadBack objects. Rows are
    // tightly packed, four bytes a pixel: a 4 x 2 region gives 32 bytes at a stride of 16. The
    // buffer dies when this returns, so the callback has to copy what it wants to keep.
    std::expected<void, pr::Error> resolve_sync_handle(std::unique_ptr<pr::SyncHandle> handle,
                                                       pr::PixelReadback readback) override {
        const auto r = static_cast<ReadBack&>(*handle).region;
        std::vector<std::uint8_t> zeros(std::size_t{r.width()} * r.height() * 4);
        readback(zeros, r.width() * 4);
        return {};
    }
    struct Drawn {
        pr::BitmapHandle target;
        pr::CommandList commands;
    };
    std::vector<Drawn> drawn;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> textures;
    int filtered = 0;
};

// The offset is in twips and is not multiplied by the scale. With scaled(2, 40, 0) a source pixel
// x starts at target pixel 2x + 2, since 40 twips are 2 pixels.
pr::Transform scaled(float s, std::int32_t tx = 0, std::int32_t ty = 0) {
    pr::Transform t;
    t.matrix.a = s;
    t.matrix.d = s;
    t.matrix.tx = swf::Twips{tx};
    t.matrix.ty = swf::Twips{ty};
    return t;
}

// A filled square of `side` twips at the origin.
swfbuild::ShapeBuilder square(std::uint16_t id, std::int32_t side) {
    swfbuild::ShapeBuilder s(1, id);
    s.bounds({0, side, 0, side});
    auto f = s.fill(swfbuild::Fill::solid({255, 255, 255, 255}));
    // The steps are relative, so the four of them return to the start and close the outline. With
    // y pointing down this path turns clockwise, which puts the inside on its right, the side that
    // fill1 paints.
    s.move_to(0, 0).fill1(f).line_to(side, 0).line_to(0, side).line_to(-side, 0).line_to(0, -side);
    return s;
}

// A movie of `version` with one square placed at depth 1.
struct PlacedSquare {
    TimelinePlayer player;
    // A height of 0 asks for a square; other heights give a rectangle of side x height. build is
    // static because it runs while the player member is still being constructed.
    explicit PlacedSquare(std::uint8_t version, std::int32_t side, std::int32_t height = 0)
        : player(build(version, side, height)) {
        // The tick has to come before shape(), which takes the first entry of the root's render
        // list without checking that there is one.
        player.tick();
    }
    static swfbuild::MovieBuilder build(std::uint8_t version, std::int32_t side, std::int32_t height) {
        swfbuild::MovieBuilder mb(version);
        // Both branches define the shape under id 1, the id placed below; a different id in either
        // would leave the placement without its shape.
        auto s = height ? rect_shape(side, height) : square(1, side);
        mb.define_shape(s);
        swfbuild::Place p;
        p.depth = 1;
        p.id = 1;
        mb.place(p).show_frame();
        return mb;
    }
    static swfbuild::ShapeBuilder rect_shape(std::int32_t w, std::int32_t h) {
        swfbuild::ShapeBuilder s(1, 1);
        s.bounds({0, w, 0, h});
        auto f = s.fill(swfbuild::Fill::solid({255, 255, 255, 255}));
        s.move_to(0, 0).fill1(f).line_to(w, 0).line_to(0, h).line_to(-w, 0).line_to(0, -h);
        return s;
    }
    pennon_display::DisplayObject shape() { return (*pennon_display::container_of(player.root())->render_list())[0]; }
};

// The radius is converted to 16.16 fixed point, so 4 pixels become 262144. Both axes get the same
// value, which the equal reaches expected in ClipAxisWorkedValues depend on.
pr::Filter blur(double px) {
    swf::types::BlurFilter b;
    b.blur_x = swf::Fixed16{static_cast<std::int32_t>(px * 65536)};
    b.blur_y = b.blur_x;
    b.flags.bits = 1 << 3;
    return pr::Filter{b};
}

// Draws a 2 x 1 bitmap, red then blue, at twice its size and two pixels to the right, then repeats
// it under a clip rectangle. The source is a display object rather than bare bitmap data, so the
// draw goes through the renderer.
TEST(BitmapDraw, DisplayObjectsRenderOffscreen) {
    auto backend = pennon_render_software::SoftwareRenderBackend::with_thread(8, 8);
    pennon_render::RenderBackend& shapes = *backend;
    pennon_bitmap::BitmapTracking tracking;
    PlacedSquare movie(10, 40);
    movie.player.run([&](pennon_core::UpdateContext& ctx) {
        auto pixels = *BitmapData::try_new(2, 1, false, 0xFFFF0000);
        pennon_bitmap::set_pixel32(*backend, pixels, 1, 0, 0xFF0000FF);
        auto bitmap =
            pennon_display::new_bitmap_with_bitmap_data(ctx.mc, 0, pixels, false, movie.player.root().base().movie);
        auto target = *BitmapData::try_new(6, 3, true, 0);
        ASSERT_TRUE(rd::draw(shapes, tracking, target, bitmap, {scaled(2, 40, 0)}));
        // Checked straight after the draw, before a pixel read could change the state.
        EXPECT_EQ(target->sync_state(), pennon_bitmap::SyncState::GpuAhead);
        // Columns 0 and 1 are left of the offset, 2 and 3 come from the red pixel, 4 and 5 from
        // the blue one. The single source row doubles to rows 0 and 1, so row 2 stays empty.
        const std::uint32_t row[] = {0, 0, 0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF};
        for (std::uint32_t y = 0; y < 2; ++y)
            for (std::uint32_t x = 0; x < 6; ++x)
                EXPECT_EQ(pennon_bitmap::get_pixel32(*backend, target, x, y), row[x]) << x << "," << y;
        EXPECT_EQ(pennon_bitmap::get_pixel32(*backend, target, 3, 2), 0u);
        EXPECT_EQ(tracking.idle_textures.size(), 1u) << "the drawn bitmap is remembered";

        // A clip rectangle (in the target's twips) masks the drawing.
        auto clipped = *BitmapData::try_new(6, 3, true, 0);
        rd::DrawOptions options{scaled(2, 40, 0)};
        // In pixels this is columns 3 and 4 of row 1, so one red and one blue pixel survive. The
        // clip is not scaled or moved by the drawing's matrix.
        options.clip = pennon_display::Rect{swf::Twips{60}, swf::Twips{100}, swf::Twips{20}, swf::Twips{40}};
        ASSERT_TRUE(rd::draw(shapes, tracking, clipped, bitmap, options));
        for (std::uint32_t y = 0; y < 3; ++y)
            for (std::uint32_t x = 0; x < 6; ++x)
                EXPECT_EQ(pennon_bitmap::get_pixel32(*backend, clipped, x, y),
                          y == 1 && (x == 3 || x == 4) ? row[x] : 0)
                    << x << "," << y;
    });
}

// The target drawn into itself, directly and through a Bitmap showing it: the
// renderer never reads the texture it writes, and the result is that of a copy.
TEST(BitmapDraw, IntoItselfFromACopy) {
    PlacedSquare movie(10, 40);
    movie.player.run([&](pennon_core::UpdateContext& ctx) {
        for (bool through_bitmap : {false, true}) {
            SCOPED_TRACE(through_bitmap);
            // Makes fresh pixels for each renderer and each draw, so no result carries over. At
            // scale 2 the two pixels set here, red and half-transparent blue, spread over the
            // whole 4 x 2 target, and the green ones fall outside it.
            auto make_target = [](pr::RenderBackend& r) {
                auto t = *BitmapData::try_new(4, 2, true, 0xFF00FF00);
                pennon_bitmap::set_pixel32(r, t, 0, 0, 0xFFFF0000);
                pennon_bitmap::set_pixel32(r, t, 1, 0, 0x800000FF);
                return t;
            };
            // Gives the same pixels either as bare bitmap data or wrapped in a new Bitmap object,
            // so both routes by which a target can be its own source are covered.
            auto source_of = [&](const BitmapData& bd) -> rd::DrawSource {
                if (!through_bitmap) return bd;
                return pennon_display::new_bitmap_with_bitmap_data(ctx.mc, 0, bd, false,
                                                                   movie.player.root().base().movie);
            };
            rd::DrawOptions options{scaled(2)};
            options.blend_mode = 3;  // multiply: never the CPU copy

            // The first half looks only at the commands sent, since this renderer produces no real
            // pixels; the second half compares pixels from the software renderer.
            RecordingRenderer recording;
            pennon_render::RenderBackend& recorded = recording;
            pennon_bitmap::BitmapTracking tracking;
            auto target = make_target(recording);
            ASSERT_TRUE(rd::draw(recorded, tracking, target, source_of(target), options));
            ASSERT_EQ(recording.drawn.size(), 1u);
            const auto& sent = recording.drawn[0];
            // The pass still writes to the target's own texture, so the copy has to stand in for
            // the source, not for the target.
            EXPECT_EQ(sent.target, target->texture());
            EXPECT_FALSE(rd::draws_bitmap(sent.commands, sent.target));
            // The check above would also pass for an empty command list. This one makes sure that
            // some bitmap is drawn, and so that it is another one.
            bool draws_some = false;
            sent.commands.for_each_drawn([&](const pr::BitmapHandle&) { draws_some = true; },
                                         [](const pr::ShapeHandle&) {});
            EXPECT_TRUE(draws_some);

            auto backend = pennon_render_software::SoftwareRenderBackend::with_thread(8, 8);
            pennon_render::RenderBackend& shapes = *backend;
            auto itself = make_target(*backend);
            ASSERT_TRUE(rd::draw(shapes, tracking, itself, source_of(itself), options));
            auto expected = make_target(*backend);
            // The snapshot is taken before the draw, because afterwards the target no longer holds
            // its starting pixels. Drawing it gives the reference that the self-draw has to match.
            auto snapshot = *expected.clone_data(*backend);
            ASSERT_TRUE(rd::draw(shapes, tracking, expected, source_of(snapshot), options));
            for (std::uint32_t y = 0; y < 2; ++y)
                for (std::uint32_t x = 0; x < 4; ++x)
                    EXPECT_EQ(pennon_bitmap::get_pixel32(*backend, itself, x, y),
                              pennon_bitmap::get_pixel32(*backend, expected, x, y))
                        << x << "," << y;
        }
    });
}

// The recording renderer tells the two paths apart: a draw that leaves `drawn` empty sent no
// render pass.
TEST(BitmapDraw, BitmapSourcesTakeTheCpuPathWhenTheyCan) {
    RecordingRenderer r;
    pennon_render::RenderBackend& shapes = r;
    pennon_bitmap::BitmapTracking tracking;
    auto source = *BitmapData::try_new(2, 2, true, 0xFFFF0000);
    auto target = *BitmapData::try_new(4, 4, true, 0);
    // 30 twips: floor(1.5) = one pixel to the right, no render pass.
    ASSERT_TRUE(rd::draw(shapes, tracking, target, source, {scaled(1, 30, 0)}));
    EXPECT_TRUE(r.drawn.empty());
    EXPECT_EQ(pennon_bitmap::get_pixel32(r, target, 1, 0), 0xFFFF0000u);
    EXPECT_EQ(pennon_bitmap::get_pixel32(r, target, 0, 0), 0u);
    // Erase draws nothing and succeeds.
    rd::DrawOptions erase{scaled(2)};
    erase.blend_mode = 12;
    ASSERT_TRUE(rd::draw(shapes, tracking, target, source, erase));
    EXPECT_TRUE(r.drawn.empty());
    // A renderer that gives no sync handle cannot draw.
    pr::NullRenderer null({1, 1, 1.0});
    pennon_render::RenderBackend& null_shapes = null;
    // The scale of 2 keeps this draw off the plain copy used for the one-pixel move, so it reaches
    // the renderer and fails there.
    auto failed = rd::draw(null_shapes, tracking, target, source, {scaled(2)});
    ASSERT_FALSE(failed);
    EXPECT_STREQ(rd::draw_error_text(failed.error()), "Render backend does not support BitmapData.draw");
}

// The 2 x 2 pixel square lands on pixels 4 and 5 of both axes. A blur of 4 changes it and a blur
// of 1 is expected to leave it as it was, so one loop covers both outcomes.
TEST(FilteredDraw, FiltersRunOnTheObjectsOwnTexture) {
    auto backend = pennon_render_software::SoftwareRenderBackend::with_thread(8, 8);
    pennon_render::RenderBackend& shapes = *backend;
    pennon_bitmap::BitmapTracking tracking;
    PlacedSquare movie(10, 40);
    auto shape = movie.shape();
    for (bool potent : {true, false}) {
        SCOPED_TRACE(potent);
        shape.base_mut().filters = {blur(potent ? 4 : 1)};
        auto target = *BitmapData::try_new(10, 10, true, 0);
        ASSERT_TRUE(rd::draw(shapes, tracking, target, shape, {scaled(1, 80, 80)}));
        // The shift binds before the comparison, so this asks whether the corner pixel's alpha is
        // full. Blurring thins the corner; without an effective blur it stays opaque.
        EXPECT_EQ(pennon_bitmap::get_pixel32(*backend, target, 4, 4) >> 24 == 0xFF, !potent);
        EXPECT_EQ(pennon_bitmap::get_pixel32(*backend, target, 3, 4) >> 24 != 0, potent) << "blurred past the edge";
    }
}

// A filtered clip under its scroll rectangle: the filtered picture is moved
// by the scroll and cropped to the window, as the clip drawn plainly is.
TEST(FilteredDraw, TheFilteredPictureIsScrolledAndCropped) {
    swfbuild::MovieBuilder mb(10);
    mb.define_shape(square(1, 800));  // 40 x 40 px
    swfbuild::TagStream inner;
    swfbuild::Place p;
    p.depth = 1;
    p.id = 1;
    inner.place(p).show_frame().end();
    mb.define_sprite(2, inner);
    // The placement is reused with only its id changed: depth 1 held the shape inside the sprite,
    // and now holds the sprite on the root.
    p.id = 2;
    mb.place(p).show_frame();
    TimelinePlayer player(mb);
    player.tick();
    auto clip = (*pennon_display::container_of(player.root())->render_list())[0];
    // The window (10, 10) to (30, 30) px: the content moves by (-10, -10) and is cut at 20 x 20.
    pennon_display::set_next_scroll_rect(
        clip, pennon_display::Rect{swf::Twips{200}, swf::Twips{600}, swf::Twips{200}, swf::Twips{600}});
    clip.base_mut().set(pennon_display::flag::HAS_SCROLL_RECT, true);
    // Done once, after the rectangle and its flag are set and before the loop, so the plain and
    // the filtered draw use the same window.
    rd::take_next_scroll_rect(clip);  // the parent's drawing would take it
    auto backend = pennon_render_software::SoftwareRenderBackend::with_thread(8, 8);
    pennon_render::RenderBackend& shapes = *backend;
    pennon_bitmap::BitmapTracking tracking;
    // The plain draw goes first as the reference; the filtered one has to meet the same
    // expectations.
    for (bool filtered : {false, true}) {
        SCOPED_TRACE(filtered);
        clip.base_mut().filters.clear();
        if (filtered) clip.base_mut().filters = {blur(4)};
        // The target is larger than the 20 x 20 window on purpose. Scrolled but uncropped, the
        // square would reach pixel 30, so the points at (21, 5) and (5, 25) would be filled.
        auto target = *BitmapData::try_new(40, 40, true, 0);
        ASSERT_TRUE(rd::draw(shapes, tracking, target, clip, {scaled(1)}));
        auto alpha = [&](std::uint32_t x, std::uint32_t y) {
            return pennon_bitmap::get_pixel32(*backend, target, x, y) >> 24;
        };
        // This pixel shows the content at (10, 10), far enough from the square's edge for the blur
        // to leave it opaque. If the filtered picture were not scrolled, the blurred corner would
        // be here instead.
        EXPECT_EQ(alpha(0, 0), 0xFFu) << "10 px inside the square: scrolled";
        EXPECT_EQ(alpha(19, 19), 0xFFu);
        EXPECT_EQ(alpha(21, 5), 0u) << "right of the window";
        EXPECT_EQ(alpha(5, 25), 0u) << "below the window";
    }
}

// At this scale the object is 4000 x 4000 pixels and the bitmap only 100 x 100. The texture sizes
// show whether the filter ran on the whole object or just on the part that can be seen.
TEST(FilteredDraw, LargeObjectsFilteredOnlyWhereTheyLand) {
    PlacedSquare movie(13, 800);  // 40 x 40 pixels, drawn 100 times as large
    auto shape = movie.shape();
    struct Case {
        const char* what;
        pr::Filter filter;
        bool clipped;
    };
    pr::DisplacementMapFilter displace;
    displace.scale_x = displace.scale_y = 4;
    // Blur is listed twice so that a note logged for every clipped draw would be counted twice
    // below. The displacement map is the case expected to keep the object's full size.
    const Case cases[] = {
        {"blur", blur(4), true}, {"blur again", blur(4), true}, {"displacement map", pr::Filter{displace}, false}};
    // Listening starts before the first draw, because the note appears once and would otherwise be
    // missed.
    pennon::testing::LogLines log("pennon_render_display::filtered_draw", pennon::testing::LogLines::AllLevels);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new renderer for each case starts the texture list and filter count from nothing, so
        // the exact counts below belong to one draw.
        RecordingRenderer r;
        pennon_render::RenderBackend& shapes = r;
        pennon_bitmap::BitmapTracking tracking;
        shape.base_mut().filters = {c.filter};
        auto target = *BitmapData::try_new(100, 100, true, 0);
        ASSERT_TRUE(rd::draw(shapes, tracking, target, shape, {scaled(100)}));
        // One filter takes two textures of equal size, as apply_filter is given both a source and
        // a destination.
        ASSERT_EQ(r.textures.size(), 2u);
        const auto [w, h] = r.textures[0];
        EXPECT_EQ(r.textures[1], r.textures[0]);
        EXPECT_EQ(r.filtered, 1);
        if (c.clipped) {
            // The bound leaves room for the blur and some margin around the 100 visible pixels,
            // yet is far below the 4000 of the whole object.
            EXPECT_LE(w, 192u);
            EXPECT_LE(h, 192u);
        } else {
            EXPECT_GE(w, 4000u);
            EXPECT_GE(h, 4000u);
        }
    }
    // The note once a run, however many clipped draws (no other test clips).
    std::size_t notes = 0;
    // Each match adds one to the sum. The size sought is a little over 4000 because the blur
    // extends past the square's edges.
    for (const auto& l : log.lines())
        notes += l.find(
                     "a filtered object of 4008x4008 pixels is filtered only where it can land in the 100x100 "
                     "bitmap") != l.npos;
    EXPECT_EQ(notes, 1u);
}

// The shape is 3000 pixels wide, too large to be filtered under version 9 but not under 13. The
// draw succeeds in both cases; the texture count tells whether the filter was used.
TEST(FilteredDraw, SizeLimitsBySwfVersion) {
    for (std::uint8_t version : {9, 13}) {
        SCOPED_TRACE(int{version});
        PlacedSquare movie(version, 60000, 200);  // 3000 x 10 pixels
        auto shape = movie.shape();
        shape.base_mut().filters = {blur(2)};
        RecordingRenderer r;
        pennon_render::RenderBackend& shapes = r;
        pennon_bitmap::BitmapTracking tracking;
        // Wider than the shape, so its full 3000 pixels can land in the target, while a height of
        // 1 keeps the bitmap small.
        auto target = *BitmapData::try_new(8000, 1, true, 0);
        rd::DrawOptions options{scaled(1)};
        // The version is passed with the options as well as built into the movie, so the two agree
        // on each turn.
        options.swf_version = version;
        ASSERT_TRUE(rd::draw(shapes, tracking, target, shape, options));
        EXPECT_EQ(r.textures.size(), version >= 13 ? 2u : 0u) << "SWF 9 draws it without its filters";
    }
}

TEST(FilteredDraw, ClipAxisWorkedValues) {
    // An object 4000 long starting at -1000 shows its stretch from 1000 to 1800 in a bitmap 800
    // long. The expected piece runs from 960 to 960 + 896 = 1856, so it contains that stretch with
    // room at both ends, and both ends are multiples of 64.
    EXPECT_EQ(rd::draw_filters::clip_axis(-1000, 4000, 800, 0), (std::pair<double, double>{960, 896}));
    // An object that starts inside the bitmap has nothing to cut off before it, so the piece
    // starts at 0.
    EXPECT_EQ(rd::draw_filters::clip_axis(100, 4000, 800, 0).first, 0);
    EXPECT_EQ(rd::draw_filters::filter_reach({}, 1, 1), (std::pair<double, double>{0, 0}));
    // The exact reach is left open. It only has to be positive, and equal on both axes because the
    // radius and the scale are the same on each.
    const auto [rx, ry] = rd::draw_filters::filter_reach({blur(4)}, 1, 1);
    EXPECT_GT(rx, 0);
    EXPECT_EQ(rx, ry);
}

}  // namespace

}  // namespace bitmap_draw_test
