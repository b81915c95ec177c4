/*
 * Checks how reported damage becomes a redraw plan and how a command list is then cut down to that
 * plan. The planning tests call Damage::redraw_in, mostly through one helper, and compare kinds
 * and rectangles on targets sized so that a single rule decides. The culling test records a frame
 * from a command list, then hands record, list and rectangles to cull, which shortens the list in
 * place and returns one byte for each command left.
 */
#include <gtest/gtest.h>

#include "render/damage/tests/fakes.hpp"

namespace pennon_render::damage::redraw_test {
namespace {

using namespace testing;
using Rects = std::vector<Rect>;
using K = Redraw::Kind;

// Always passes known damage: an empty list means nothing changed, unlike std::nullopt, which
// means the damage is unknown and forces a whole redraw.
Redraw plan(Rects damage, std::uint32_t w, std::uint32_t h, std::size_t max = 8) {
    return Damage::redraw_in(Damage{std::move(damage)}, w, h, max);
}

TEST(RedrawIn, NothingEverythingOrRectangles) {
    EXPECT_EQ(Damage::redraw_in(std::nullopt, 100, 100, 8).kind, K::WholeUnknown);
    EXPECT_EQ(plan({}, 100, 100).kind, K::Unchanged);
    // Maximum edges are exclusive, so a rectangle ending at 0, 0 holds no pixel of the target.
    EXPECT_EQ(plan({{200, 200, 300, 300}, {-10, -10, 0, 0}}, 100, 100).kind, K::Unchanged) << "all outside";
    EXPECT_EQ(plan({{-50, -50, 10, 10}, {200, 200, 300, 300}}, 100, 100), (Redraw{K::Rects, {{0, 0, 10, 10}}}));
    // Exactly half of the target is a whole redraw.
    EXPECT_EQ(plan({{0, 0, 50, 100}}, 100, 100).kind, K::WholeLarge);
    EXPECT_EQ(plan({{0, 0, 49, 100}}, 100, 100), (Redraw{K::Rects, {{0, 0, 49, 100}}}));
}

// Closeness or little waste joins a pair. A gap of 25 - 10 = 15 joins and 26 - 10 = 16 does not,
// as that join would add 160 pixels to 200. The 20-pixel gap between the large squares adds only
// 2000 to 20000, so they join.
TEST(RedrawIn, CloseRectanglesJoin) {
    struct Case {
        const char* name;
        Rects damage;
        Rects want;
    };
    // In the case that reaches a third, the last rectangle is the bridge: it lies 10 pixels from
    // one group and 5 from another, so groups that were apart when added must still become one.
    const Case cases[] = {
        {"15 pixels apart", {{0, 0, 10, 10}, {25, 0, 35, 10}}, {{0, 0, 35, 10}}},
        {"16 pixels apart", {{0, 0, 10, 10}, {26, 0, 36, 10}}, {{0, 0, 10, 10}, {26, 0, 36, 10}}},
        {"far apart but wasting little", {{0, 0, 100, 100}, {120, 0, 220, 100}}, {{0, 0, 220, 100}}},
        {"overlapping", {{0, 0, 10, 10}, {5, 5, 15, 15}}, {{0, 0, 15, 15}}},
        {"a join that reaches a third",
         {{0, 0, 10, 10}, {400, 0, 410, 10}, {20, 0, 30, 10}, {40, 0, 395, 10}},
         {{0, 0, 410, 10}}},
        {"sorted by top, then left",
         {{50, 0, 60, 10}, {300, 300, 310, 310}, {0, 0, 10, 10}},
         {{0, 0, 10, 10}, {50, 0, 60, 10}, {300, 300, 310, 310}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plan(c.damage, 1000, 1000), (Redraw{K::Rects, c.want}));
    }
}

// Joining A and B covers 1100 pixels for 200 of damage, while A with C would cover 5100.
TEST(RedrawIn, LimitJoinsTheCheapestPairs) {
    // A and B are cheaper to join than either with C.
    EXPECT_EQ(plan({{0, 0, 10, 10}, {100, 0, 110, 10}, {0, 500, 10, 510}}, 10000, 10000, 2),
              (Redraw{K::Rects, {{0, 0, 110, 10}, {0, 500, 10, 510}}}));

    // Gaps of 990 pixels rule out joining by closeness, so the limit alone sets the count. Even
    // one strip of 9010 by 10 stays far below half the target.
    Rects far;
    for (int i = 0; i < 10; ++i) far.push_back({i * 1000, 0, i * 1000 + 10, 10});
    EXPECT_EQ(plan(far, 10000, 10000, 0).rects.size(), 1u) << "a limit of 0 is 1";
    EXPECT_EQ(plan(far, 10000, 10000, 100).rects.size(), 8u) << "and never more than 8";
    EXPECT_EQ(plan(far, 10000, 10000, 7).rects.size(), 7u);
}

TEST(RedrawIn, ManyRectanglesCoarsenTheMerge) {
    // Three rows of 1-pixel marks 20 pixels apart: too far to join at first, but
    // past 32 rectangles the distance doubles and each row becomes one.
    Rects damage;
    // 45 marks exceed the 32. Neighbours have 19 pixels between them, beyond 16 but within 32, and
    // each row ends at 20 * 14 + 1 = 281.
    for (auto [x, y] : {std::pair{0, 0}, {5000, 0}, {0, 5000}})
        for (int i = 0; i < 15; ++i) damage.push_back({x + 20 * i, y, x + 20 * i + 1, y + 1});
    EXPECT_EQ(plan(damage, 10000, 10000),
              (Redraw{K::Rects, {{0, 0, 281, 1}, {5000, 0, 5281, 1}, {0, 5000, 281, 5001}}}));

    // Thousands of scattered marks still end in at most 8 rectangles covering them all.
    Rects scattered;
    // A fixed seed repeats the same marks on every run. The shift leaves 24 bits, so the cast
    // cannot give a negative coordinate.
    std::uint32_t seed = 12345;
    for (int i = 0; i < 5000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const auto x = static_cast<std::int32_t>(seed >> 8) % 4000;
        seed = seed * 1103515245u + 12345u;
        const auto y = static_cast<std::int32_t>(seed >> 8) % 4000;
        scattered.push_back({x, y, x + 3, y + 3});
    }
    // The marks span about 4000 pixels each way, so even one rectangle around them all is no whole
    // redraw on this target.
    const Redraw r = plan(scattered, 100000, 100000);
    ASSERT_EQ(r.kind, K::Rects);
    EXPECT_LE(r.rects.size(), 8u);
    for (const Rect& s : scattered) {
        // One rectangle must hold the whole mark; being split between two does not count.
        bool covered = false;
        for (const Rect& q : r.rects)
            covered = covered || (q.x_min <= s.x_min && q.y_min <= s.y_min && q.x_max >= s.x_max && q.y_max >= s.y_max);
        ASSERT_TRUE(covered);
    }
}

TEST(AddMerging, JoinsEverythingItComesCloseTo) {
    Rects list{{0, 0, 10, 10}, {100, 0, 110, 10}, {500, 500, 510, 510}};
    // The new rectangle is 2 pixels from both of the first two. The joined result goes to the end,
    // behind the untouched one.
    add_merging(list, {12, 0, 98, 10}, 16);
    EXPECT_EQ(list, (Rects{{500, 500, 510, 510}, {0, 0, 110, 10}}));
}

TEST(Cull, DropsWhatTouchesNoRectangle) {
    const Soft soft;
    const Bounds bounds(soft);
    CommandList list = list_of(rect(0, 0, 5, 5), rect(100, 100, 5, 5),
                               blend(list_of(rect(500, 500, 1, 1)), BlendMode::Add, pixels(500, 500, 501, 501)),
                               alpha_mask(list_of(rect(500, 500, 1, 1)), list_of(rect(500, 500, 1, 1))),
                               rect(500, 500, 1, 1), rect(0, 0, 200, 200), push(), rect(600, 600, 1, 1), activate(),
                               rect(600, 600, 1, 1), deactivate(), rect(600, 600, 1, 1), pop());
    const DrawnFrame f = DrawnFrame::new_(list.commands(), bounds, 1000, 1000, true);
    const Rect rects[] = {{0, 0, 10, 10}, {100, 100, 110, 110}};
    const auto masks = cull(f, list, rects);
    // Bit 0 stands for the first rectangle and bit 1 for the second, so the large rect touching
    // both gets 3. The blend and the alpha mask stay with 0 although they touch neither, plain
    // rects out of reach are removed, and the four mask commands stay with 255 even when nothing
    // is left between them.
    EXPECT_EQ(masks, (std::vector<std::uint8_t>{1, 2, 0, 0, 3, 255, 255, 255, 255}));
    const std::size_t kinds[] = {4, 4, 11, 3, 4, 7, 8, 9, 10};
    ASSERT_EQ(list.commands().size(), std::size(kinds));
    for (std::size_t i = 0; i < std::size(kinds); ++i) EXPECT_EQ(list.commands()[i].index(), kinds[i]) << i;
    EXPECT_EQ(std::get<cmd::DrawRect>(list.commands()[1]).matrix.tx, px(100)) << "order kept";

    // Rectangle k sets bit k mod 8.
    CommandList ninth = list_of(rect(900, 900, 1, 1));
    const DrawnFrame g = DrawnFrame::new_(ninth.commands(), bounds, 1000, 1000, true);
    Rects nine;
    for (int i = 0; i < 8; ++i) nine.push_back({i * 100, 0, i * 100 + 10, 10});
    nine.push_back({890, 890, 910, 910});
    // Only index 8 is touched, and 8 mod 8 is 0, so the byte equals that of a hit on the first
    // rectangle.
    EXPECT_EQ(cull(g, ninth, nine), (std::vector<std::uint8_t>{1}));

    // A record of another list: everything is drawn everywhere.
    CommandList other = list_of(rect(700, 700, 1, 1), rect(800, 800, 1, 1));
    EXPECT_EQ(cull(f, other, rects), (std::vector<std::uint8_t>{255, 255}));
    EXPECT_EQ(other.commands().size(), 2u);
}

}  // namespace
}  // namespace pennon_render::damage::redraw_test
