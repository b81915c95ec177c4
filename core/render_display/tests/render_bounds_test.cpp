// Render bounds of built movies' clips: children joined, masks left out,
// children's filters spread, the object's own filters only when asked.
#include <gtest/gtest.h>
#include <malloc.h>

#include "core/display/kinds.hpp"
#include "core/render_display/render_bounds.hpp"
#include "core/render_display/tests/command_listing.hpp"
#include "render/filters.hpp"
#include "swf/types/filter.hpp"

namespace render_bounds_test {

namespace {

using namespace render_display_testing;
using pennon_timeline::testing::TimelinePlayer;
using Rect = swf::Rectangle<swf::Twips>;

// The arguments run as both x edges, then both y edges, not as two corners: twips(100, 300, 200,
// 400) is a 200-twip square whose top left is at (100, 200).
Rect twips(std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1) {
    return Rect{swf::Twips{x0}, swf::Twips{x1}, swf::Twips{y0}, swf::Twips{y1}};
}

// Sets only the translation and leaves the rest of a default-made matrix, which the tests also
// pass unchanged as the identity.
pennon_render::Matrix translate(std::int32_t x, std::int32_t y) {
    pennon_render::Matrix m;
    m.tx = swf::Twips{x};
    m.ty = swf::Twips{y};
    return m;
}

// All four sides must lie apart. A filter that spread along one axis only, or on one side only,
// would leave an edge equal and fail the test.
bool strictly_inside(const Rect& inner, const Rect& outer) {
    return outer.x_min.get() < inner.x_min.get() && outer.x_max.get() > inner.x_max.get() &&
           outer.y_min.get() < inner.y_min.get() && outer.y_max.get() > inner.y_max.get();
}

// Takes the placement by value, so the caller's copy stays without a filter. The version is raised
// to 3 because only that form of the place tag carries filters.
swfbuild::Place blurred(swfbuild::Place p) {
    p.version = 3;
    p.filters = {swfbuild::blur_filter(10, 10, 1)};
    return p;
}

// Depth 1: an empty sprite; 2: a shape at (100, 200) in a sprite; 3: a big
// clip-depth mask over a small shape; 4: a blurred small shape; 5: sprite 2
// blurred itself; 6: a Multiply sprite around a blurred shape.
struct Fixture {
    // build() is static because it runs while player is still being initialised. The tick then
    // plays the first frame, which puts the children on the root; at_depth depends on it.
    Fixture() : player(build()) { player.tick(); }
    static swfbuild::MovieBuilder build() {
        swfbuild::MovieBuilder mb(8);
        mb.define_shape(square(1, 200));
        mb.define_shape(square(2, 100));
        mb.define_shape(square(3, 4000));
        // Makes a one-frame sprite. The lambda appends its definition to mb at once, so a sprite's
        // children must be defined before it and the sprite before the root's placements.
        auto sprite = [&](std::uint16_t id, std::vector<swfbuild::Place> places) {
            swfbuild::TagStream s;
            for (const auto& p : places) s.place(p);
            s.show_frame().end();
            mb.define_sprite(id, s);
        };
        // The mask shape is 4000 twips wide and the one it masks only 100, so a walk that counted
        // the mask would give 4000 where the test expects 100.
        auto mask = at(1, 3, 0, 0);
        mask.clip_depth = 3;
        sprite(10, {});
        sprite(11, {at(1, 1, 100, 200)});
        sprite(12, {mask, at(2, 2, 0, 0)});
        sprite(13, {blurred(at(1, 2, 0, 0))});
        // Wraps the same character 13 that stands at depth 4, with no filter of its own, so the
        // bounds of both can be compared directly. Blend mode 3 is Multiply in the place tag, and
        // it too needs version 3.
        auto multiply = at(6, 13, 0, 0);
        multiply.version = 3;
        multiply.blend_mode = 3;
        mb.place(at(1, 10, 0, 0))
            .place(at(2, 11, 0, 0))
            .place(at(3, 12, 0, 0))
            .place(at(4, 13, 0, 0))
            .place(blurred(at(5, 11, 0, 0)))
            .place(multiply)
            .show_frame();
        return mb;
    }
    pennon_display::DisplayObject at_depth(std::int32_t d) { return child_at(player.root(), d); }
    TimelinePlayer player;
};

TEST(RenderBounds, ChildrenJoinedAndMasksLeftOut) {
    Fixture f;
    const pennon_render::Matrix id;
    // An empty clip must give an invalid rectangle. A valid one of zero size at the origin would
    // pull the origin into a join with other bounds.
    EXPECT_FALSE(pennon_display::is_valid(rd::render_bounds_with_transform(f.at_depth(1), id, true, 1, 1)))
        << "an empty clip covers nothing";
    EXPECT_EQ(rd::render_bounds_with_transform(f.at_depth(2), id, true, 1, 1), twips(100, 300, 200, 400));
    // The matrix passed in is applied on top of the child's placement: x runs from 100 + 5 to 300
    // + 5 and y from 200 + 7 to 400 + 7.
    EXPECT_EQ(rd::render_bounds_with_transform(f.at_depth(2), translate(5, 7), true, 1, 1), twips(105, 305, 207, 407));
    EXPECT_EQ(rd::render_bounds_with_transform(f.at_depth(3), id, true, 1, 1), twips(0, 100, 0, 100))
        << "the clip-depth mask does not count, the shape it masks does";
}

TEST(RenderBounds, FiltersSpreadTheBounds) {
    Fixture f;
    const pennon_render::Matrix id;
    // The clip at depth 4 has no filters of its own, only its child has. Asking with true here and
    // with false below must therefore give the same rectangle.
    const Rect child_blurred = rd::render_bounds_with_transform(f.at_depth(4), id, true, 1, 1);
    EXPECT_TRUE(strictly_inside(twips(0, 100, 0, 100), child_blurred)) << "a child's blur spreads its parent";
    EXPECT_EQ(rd::render_bounds_with_transform(f.at_depth(4), id, false, 1, 1), child_blurred)
        << "the child's filters count whatever the parent is asked";
    EXPECT_TRUE(strictly_inside(child_blurred, rd::render_bounds_with_transform(f.at_depth(4), id, true, 2, 2)))
        << "a larger filter scale spreads further";

    // Depth 5 shows the same sprite as depth 2, with the blur on the placement itself. Without its
    // own filters it must match depth 2 exactly.
    const Rect own_left_out = rd::render_bounds_with_transform(f.at_depth(5), id, false, 1, 1);
    EXPECT_EQ(own_left_out, twips(100, 300, 200, 400)) << "the object's own blur only when asked";
    EXPECT_TRUE(strictly_inside(own_left_out, rd::render_bounds_with_transform(f.at_depth(5), id, true, 1, 1)));

    // The blend group of the Multiply clip carries the render bounds.
    Recorder renderer;
    f.player.run([&](pennon_core::UpdateContext& ctx) {
        rd::render_frame(*pennon_display::stage_of(ctx), renderer, swf::Color{});
    });
    // The loop keeps the last top-level Blend, and the Multiply clip is the topmost child. The
    // pointer refers into renderer.frame, so that frame must not be replaced while it is in use.
    const pr::cmd::Blend* blend = nullptr;
    for (const auto& c : renderer.frame.commands())
        if (const auto* b = std::get_if<pr::cmd::Blend>(&c)) blend = b;
    ASSERT_NE(blend, nullptr);
    // The clip stands at (0, 0) and adds no filter, so its group has to cover what depth 4 covers,
    // the child's blur included. Smaller bounds would cut off the blurred edge.
    EXPECT_EQ(blend->bounds, child_blurred);
}

TEST(RenderBounds, FilterReach) {
    EXPECT_EQ(rd::filter_reach({}, 1, 1), (std::pair<double, double>{0.0, 0.0}));
    swf::types::BlurFilter blur;
    // The values are 16.16 fixed point, so these are 10.0 and 4.0. They differ so that a reach
    // with x and y swapped fails the comparison below.
    blur.blur_x = swf::Fixed16::from_bits(10 << 16);
    blur.blur_y = swf::Fixed16::from_bits(4 << 16);
    blur.flags.bits = 1 << 3;  // one pass
    const std::vector<pennon_render::Filter> blurs{pennon_render::Filter{blur}};
    const auto [x, y] = rd::filter_reach(blurs, 1, 1);
    EXPECT_GT(x, y);
    EXPECT_GT(y, 0.0);
    EXPECT_GT(rd::filter_reach(blurs, 2, 2).first, x);
    // A colour matrix changes pixels in place, so the pair must be exactly zero. The exact
    // comparison also rejects a negative reach, which would shrink the bounds.
    swf::types::ColorMatrixFilter colors{};
    EXPECT_EQ(rd::filter_reach({pennon_render::Filter{colors}}, 1, 1), (std::pair<double, double>{0.0, 0.0}))
        << "a filter that spreads nothing reaches nothing, never less";
}

}  // namespace

// Bounds a walk marks as shifting exactly equal, moved, what the walk gives
// under the moved matrix; walks in whole twips are so marked, fractional
// corners, fractional child translations and filters are not.
TEST(RenderBounds, ShiftedBoundsEqualTheWalkUnderTheMovedMatrix) {
    swfbuild::MovieBuilder mb(8);
    mb.define_shape(square(1, 200));
    mb.define_shape(square(2, 130));
    auto sprite = [&](std::uint16_t id, std::vector<swfbuild::Place> places) {
        swfbuild::TagStream s;
        for (const auto& p : places) s.place(p);
        s.show_frame().end();
        mb.define_sprite(id, s);
    };
    auto scaled = at(1, 1, 7, 3);
    // 0.3 has no exact binary form, so the scaled edge of the 200-twip square falls slightly off
    // 60. That is why depth 2 may not shift under any of the top matrices.
    scaled.matrix = swfbuild::Matrix::scale(0.3, 0.3, 7, 3);
    auto turned = at(1, 20, 11, -5);
    // With 65536 standing for 1.0 this is a quarter turn: x becomes 11 - y and y becomes x - 5.
    // Whole corners stay whole, so a turned child alone does not stop a shift.
    turned.matrix->a = turned.matrix->d = 0;
    turned.matrix->b = 65536;
    turned.matrix->c = -65536;
    auto blurry = at(2, 2, 0, 0);
    blurry.version = 3;
    blurry.filters = {swfbuild::blur_filter(10, 10, 1)};
    sprite(20, {at(1, 1, 100, 200), at(2, 2, -37, 15)});
    sprite(21, {scaled, at(2, 2, 1, 1)});
    sprite(22, {turned, at(2, 2, 40, 40)});
    sprite(23, {at(1, 1, 0, 0), blurry});
    mb.place(at(1, 20, 0, 0)).place(at(2, 21, 0, 0)).place(at(3, 22, 0, 0)).place(at(4, 23, 0, 0)).show_frame();
    TimelinePlayer player(mb);
    player.tick();

    struct Top {
        float a, b, c, d;
        std::int32_t tx, ty;
    };
    const Top tops[] = {
        {1, 0, 0, 1, 1000, -400}, {0, 1, -1, 0, 3, 5}, {1.5f, 0, 0, 1.5f, 20, 20}, {1, 0, 0, 1, 8388000, 0}};
    // Which walks may shift, per depth and top matrix.
    const bool exact[4][4] = {{true, true, false, true},
                              {false, false, false, false},
                              {true, true, false, true},
                              {false, false, false, false}};
    std::uint64_t seed = 12345;
    // Yields whole numbers from -range to range, both included. The fixed seed repeats the same
    // offsets on each run, so a failure can be reproduced; the shift drops the low bits, which are
    // the weak ones in such a generator.
    auto next = [&](std::int64_t range) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::int64_t>((seed >> 33) % static_cast<std::uint64_t>(2 * range + 1)) - range;
    };
    int shifted = 0;
    for (std::int32_t depth = 1; depth <= 4; ++depth) {
        const auto o = child_at(player.root(), depth);
        for (std::size_t t = 0; t < std::size(tops); ++t) {
            pennon_render::Matrix m;
            m.a = tops[t].a, m.b = tops[t].b, m.c = tops[t].c, m.d = tops[t].d;
            m.tx = swf::Twips{tops[t].tx}, m.ty = swf::Twips{tops[t].ty};
            rd::BoundsShift shift;
            const Rect b = rd::render_bounds_with_transform(o, m, false, 1, 1, shift);
            // Asking for the shift must not alter the bounds themselves.
            EXPECT_EQ(b, rd::render_bounds_with_transform(o, m, false, 1, 1));
            EXPECT_EQ(shift.exact, exact[depth - 1][t]) << "depth " << depth << ", top " << t;
            for (int i = 0; i < 300; ++i) {
                // A third of the tries reach up to 20 million twips, to test offsets where
                // holds_for may have to refuse. The others stay within 5000.
                const std::int64_t range = i % 3 == 0 ? 20000000 : 5000;
                const std::int64_t dx = next(range), dy = next(range);
                if (!shift.holds_for(dx, dy, b)) continue;
                ++shifted;
                auto moved = m;
                moved.tx = swf::Twips{static_cast<std::int32_t>(m.tx.get() + dx)};
                moved.ty = swf::Twips{static_cast<std::int32_t>(m.ty.get() + dy)};
                const Rect want =
                    twips(static_cast<std::int32_t>(b.x_min.get() + dx), static_cast<std::int32_t>(b.x_max.get() + dx),
                          static_cast<std::int32_t>(b.y_min.get() + dy), static_cast<std::int32_t>(b.y_max.get() + dy));
                ASSERT_EQ(rd::render_bounds_with_transform(o, moved, false, 1, 1), want)
                    << "depth " << depth << ", top " << t << ", by " << dx << "," << dy;
            }
        }
    }
    // Guards against passing without checking anything, as would happen if holds_for refused every
    // offset. Six combinations are marked exact, giving 1,800 tries, 1,200 of them with small
    // offsets.
    EXPECT_GT(shifted, 1000);
}

// The walk holds the path from its object, not the subtree: after walking a
// clip of many shapes it keeps no more room than before.
TEST(RenderBounds, AWideWalkKeepsNoRoomForItsSize) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps its own counts";
#else
    constexpr std::int32_t kShapes = 20000;
    swfbuild::MovieBuilder mb(8);
    mb.define_shape(square(1, 200));
    swfbuild::TagStream s;
    // Depths run from 1 to 20000, which fits the 16-bit depth. The last x is 199990 and the
    // largest y is 6 * 3 = 18, hence the expected bounds after the walk.
    for (std::int32_t i = 0; i < kShapes; ++i) s.place(at(static_cast<std::uint16_t>(i + 1), 1, i * 10, (i % 7) * 3));
    s.show_frame().end();
    mb.define_sprite(20, s);
    mb.place(at(1, 1, 0, 0)).place(at(2, 20, 0, 0)).show_frame();
    TimelinePlayer player(mb);
    player.tick();
    const pennon_render::Matrix id;
    rd::render_bounds_with_transform(child_at(player.root(), 1), id, false, 1, 1);  // the path's first room

    // Large blocks are mapped on their own: counted apart.
    auto held = [] {
        const auto m = mallinfo2();
        return m.uordblks + m.hblkhd;
    };
    const auto before = held();
    EXPECT_EQ(rd::render_bounds_with_transform(child_at(player.root(), 2), id, false, 1, 1),
              twips(0, (kShapes - 1) * 10 + 200, 0, 18 + 200));
    // The 64 KiB allowance is about 3 bytes per shape, so even one kept pointer for each would
    // exceed it. Memory freed again during the walk does not count, since only blocks still in use
    // are summed.
    const auto after = held();
    // 20,000 walked objects held would be megabytes.
    EXPECT_LT(after, before + 64 * 1024) << "before " << before << ", after " << after;
#endif
}

}  // namespace render_bounds_test
