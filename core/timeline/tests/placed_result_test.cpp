// A generated zlib movie of shapes and sprites on a grid, under scales of 1,
// 2 and 0.5, and morph shapes moved through their ratios: after the timeline
// placed them, bounds and picks equal what the movie's own numbers give.
#include <gtest/gtest.h>

#include "core/timeline/clip_pick.hpp"
#include "core/timeline/morph_shape_object.hpp"
#include "core/timeline/tests/harness.hpp"

namespace pennon_timeline::placed_result_test {
namespace {

using namespace testing;

Point pt(std::int32_t x, std::int32_t y) { return Point{swf::Twips{x}, swf::Twips{y}}; }
// Takes both x values first and then both y values, the order of Rect's own fields, not corner by
// corner.
Rect rect(std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1) {
    return Rect{swf::Twips{x0}, swf::Twips{x1}, swf::Twips{y0}, swf::Twips{y1}};
}

// The outline starts at the object's own origin and runs right, down, left and back up, so its
// bounds are 0 to w and 0 to h.
swfbuild::ShapeBuilder box(std::uint16_t id, std::int32_t w, std::int32_t h) {
    swfbuild::ShapeBuilder s(1, id);
    s.bounds({0, w, 0, h});
    auto f = s.fill(swfbuild::Fill::solid({0, 0, 200, 255}));
    s.move_to(0, 0).fill1(f).line_to(w, 0).line_to(0, h).line_to(-w, 0).line_to(0, -h);
    return s;
}

constexpr int kShapes = 24;
constexpr int kSprites = 12;
constexpr int kPlaced = 240;
constexpr int kColumns = 16;
// The largest object is shape 23 at scale 2: 100 + 40 * 23 = 1020 twips wide, 2040 when scaled,
// about half a cell. Larger sizes or scales need this checked again, since the misses tested below
// rely on the gaps.
constexpr std::int32_t kCell = 4000;  // no object reaches into the next cell

// Sizes and sprite offsets are multiples of 10, so halving them at scale 0.5 gives whole twips and
// the bounds can be compared for equality.
std::int32_t shape_w(int i) { return 100 + 40 * i; }
std::int32_t shape_h(int i) { return 60 + 20 * i; }
// Sprite j holds shape j at (10j, 20) and shape j + 1 at (-40, 100 + 10j).
struct SpritePart {
    int shape;
    std::int32_t x, y;
};
std::array<SpritePart, 2> sprite_parts(int j) { return {{{j, 10 * j, 20}, {j + 1, -40, 100 + 10 * j}}}; }
// Scale repeats every three objects and the kind every two, so within six objects both shapes and
// sprites occur at each scale.
double scale_of(int n) { return n % 3 == 0 ? 1.0 : n % 3 == 1 ? 2.0 : 0.5; }
bool is_sprite(int n) { return n % 2 == 1; }
// Objects 2k and 2k + 1 both count as k within their kind. The 120 sprites go through the 12
// definitions ten times, the 120 shapes through the 24 five times.
int character_of(int n) { return is_sprite(n) ? (n / 2) % kSprites : (n / 2) % kShapes; }
// Object 17 is in column 1 of row 1, so its origin is at (4400, 4400).
std::int32_t cell_x(int n) { return 400 + (n % kColumns) * kCell; }
std::int32_t cell_y(int n) { return 400 + (n / kColumns) * kCell; }

// The object's content bounds in its own space, from the movie's numbers.
Rect local_bounds(int n) {
    if (!is_sprite(n)) return rect(0, shape_w(character_of(n)), 0, shape_h(character_of(n)));
    // Starts from the rectangle that adds nothing to a union; starting from zeros would pull the
    // origin into the result. Sprite 0 joins (0 to 100, 20 to 80) with (-40 to 100, 100 to 180)
    // into -40 to 100 by 20 to 180.
    Rect r = pennon_display::invalid_rect();
    for (const auto& p : sprite_parts(character_of(n)))
        r = pennon_display::rect_union(r, rect(p.x, p.x + shape_w(p.shape), p.y, p.y + shape_h(p.shape)));
    return r;
}
// Object 1 is sprite 0 at scale 2 in the cell at (4400, 400): x runs from 4400 - 80 = 4320 to
// 4600, y from 440 to 760.
Rect stage_bounds(int n) {
    Rect l = local_bounds(n);
    double s = scale_of(n);
    auto scaled = [&](swf::Twips v) { return static_cast<std::int32_t>(v.get() * s); };
    return rect(cell_x(n) + scaled(l.x_min), cell_x(n) + scaled(l.x_max), cell_y(n) + scaled(l.y_min),
                cell_y(n) + scaled(l.y_max));
}

swfbuild::MovieBuilder grid_movie() {
    swfbuild::MovieBuilder mb(8);
    mb.compression(swfbuild::Compression::Zlib);
    // Shape i gets character id 1 + i, so the shapes end at 25 and stay clear of the sprites,
    // which begin at 100.
    for (int i = 0; i <= kShapes; ++i) mb.define_shape(box(static_cast<std::uint16_t>(1 + i), shape_w(i), shape_h(i)));
    for (int j = 0; j < kSprites; ++j) {
        swfbuild::TagStream s;
        // Depths inside a sprite start at 1 again, one for each part.
        std::uint16_t d = 1;
        for (const auto& p : sprite_parts(j)) s.place(place(d++, static_cast<std::uint16_t>(1 + p.shape), p.x, p.y));
        s.show_frame().end();
        mb.define_sprite(static_cast<std::uint16_t>(100 + j), s);
    }
    for (int n = 0; n < kPlaced; ++n) {
        auto id = static_cast<std::uint16_t>(is_sprite(n) ? 100 + character_of(n) : 1 + character_of(n));
        // Depth n + 1 is how the test finds object n again, so the two have to change together.
        auto p = place(static_cast<std::uint16_t>(n + 1), id);
        p.matrix = swfbuild::Matrix::scale(scale_of(n), scale_of(n), cell_x(n), cell_y(n));
        mb.place(p);
    }
    mb.show_frame().end();
    return mb;
}

TEST(PlacedResult, BoundsAndPicksOfAGeneratedMovieAreExact) {
    TimelinePlayer tp(grid_movie());
    tp.tick();
    tp.run([&](UpdateContext& ctx) {
        auto root = tp.root();
        // Checked first because the loop dereferences the child at each depth without a test of
        // its own.
        ASSERT_EQ(pennon_display::container_of(root)->num_children(), static_cast<std::size_t>(kPlaced));
        // Gathers the expected bounds of all objects, to be compared with those of the root after
        // the loop.
        Rect all = pennon_display::invalid_rect();
        for (int n = 0; n < kPlaced; ++n) {
            auto o = *pennon_display::container_of(root)->child_at_depth(n + 1);
            Rect want = stage_bounds(n);
            all = pennon_display::rect_union(all, want);
            Rect got = pennon_display::bounds_with_transform(
                o, pennon_display::local_to_global_matrix_without_own_scroll_rect(o),
                pennon_display::BoundsMode::Content);
            ASSERT_EQ(got, want) << "object " << n;
            if (is_sprite(n)) {
                EXPECT_EQ(world_bounds(o), want);
                EXPECT_TRUE(hit_test_bounds(o, want.x_max, want.y_max)) << "edges count";
                // The far edge itself belongs to the bounds; one twip further is outside.
                EXPECT_FALSE(hit_test_bounds(o, swf::Twips{want.x_max.get() + 1}, want.y_max));
            }
            // The first shape's inside picks: a sprite for its own shapes,
            // the root for a shape placed on it.
            std::int32_t s2 = static_cast<std::int32_t>(scale_of(n) * 2);  // twice the scale
            // The conditional mixes an array element with a temporary, so it yields a new
            // SpritePart whose life the reference extends. Binding straight to the element would
            // leave a reference into a destroyed array.
            const auto& part = is_sprite(n) ? sprite_parts(character_of(n))[0] : SpritePart{character_of(n), 0, 0};
            // Half the width and a quarter of the height into the first shape. For object 1 that
            // is x = 4400 + (0 + 200) / 2 = 4500 and y = 400 + (80 + 60) / 2 = 470.
            Point inside = pt(cell_x(n) + (part.x * s2 + shape_w(part.shape) * s2 / 2) / 2,
                              cell_y(n) + (part.y * s2 + shape_h(part.shape) * s2 / 4) / 2);
            EXPECT_EQ(movie_clip_pick_avm1(ctx, root, inside, false), is_sprite(n) ? o : root) << "object " << n;
            EXPECT_TRUE(pennon_display::hit_test_shape(ctx, o, inside, pennon_display::hit::MOUSE_PICK));
            // One twip beyond the far corner lies in the gap between cells, so no object may
            // answer.
            Point outside = pt(want.x_max.get() + 1, want.y_max.get() + 1);
            EXPECT_EQ(movie_clip_pick_avm1(ctx, root, outside, false), std::nullopt) << "object " << n;
        }
        EXPECT_EQ(world_bounds(root), all);
    });
}

TEST(PlacedResult, MorphShapesFollowTheRatioOfPlacementAndMoves) {
    // A square growing from 100 to 300 twips, placed at (1000, 0) with ratio
    // 0, then moved to 65535, then 32768; frame 4 replaces it with a morph
    // that starts at 50.
    auto morph = [](std::uint16_t id, std::int32_t from, std::int32_t to) {
        swfbuild::MorphShapeBuilder b(1, id);
        b.bounds({0, from, 0, from}, {0, to, 0, to});
        auto f = b.fill(swfbuild::Fill::solid({255, 0, 0, 255}), swfbuild::Fill::solid({255, 0, 0, 255}));
        b.start_edges().move_to(0, 0).fill1(f).line_to(from, 0).line_to(0, from).line_to(-from, 0).line_to(0, -from);
        b.end_edges().move_to(0, 0).line_to(to, 0).line_to(0, to).line_to(-to, 0).line_to(0, -to);
        return b;
    };
    swfbuild::MovieBuilder mb(8);
    auto m1 = morph(5, 100, 300), m2 = morph(6, 50, 150);
    mb.raw(m1.code(), m1.body()).raw(m2.code(), m2.body());
    auto p = place(1, 5, 1000, 0);
    p.ratio = 0;
    mb.place(p).show_frame();
    // Names only the depth and no character, so the object already there is kept and just its
    // matrix and ratio change.
    auto mv = move(1, 1000, 0);
    mv.ratio = 65535;
    mb.place(mv).show_frame();
    mv.ratio = 32768;
    mb.place(mv).show_frame();
    auto rp = move(1, 1000, 0);
    // A character id on a move makes it a replacement of what stands at that depth.
    rp.id = 6;
    rp.ratio = 0;
    mb.place(rp).show_frame().end();
    TimelinePlayer tp(mb);
    // One side for each frame, in order. At ratio 32768 the side is 100 + 200 * 32768 / 65535 =
    // 200.0015, rounded to 200; the last is the start of the second morph.
    const std::int32_t sides[] = {100, 300, 200, 50};
    for (std::int32_t side : sides) {
        // Four ticks for four frames, so the timeline is still on the last frame when it is drawn
        // below.
        tp.tick();
        tp.run([&](UpdateContext& ctx) {
            auto root = tp.root();
            auto o = *pennon_display::container_of(root)->child_at_depth(1);
            ASSERT_EQ(o.kind(), Kind::MorphShape);
            EXPECT_EQ(world_bounds(root), rect(1000, 1000 + side, 0, side));
            // One twip inside the far corner hits, and one twip past the right side misses, so
            // picking uses the blended outline of this very ratio. The root answers because the
            // morph is a shape placed on it.
            EXPECT_EQ(movie_clip_pick_avm1(ctx, root, pt(1000 + side - 1, side - 1), false), root) << side;
            EXPECT_EQ(movie_clip_pick_avm1(ctx, root, pt(1000 + side + 1, side / 2), false), std::nullopt) << side;
        });
    }
    EXPECT_EQ(tp.draw(), "0:MovieClip0#1@(0,0)[1:MorphShape6#2@(1000,0)]") << "the instance took character 6";
}

}  // namespace
}  // namespace pennon_timeline::placed_result_test
