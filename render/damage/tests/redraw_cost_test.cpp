#include <gtest/gtest.h>

#include "render/damage/tests/fakes.hpp"

namespace pennon_render::damage::redraw_cost_test {
namespace {

using namespace testing;
using Rects = std::vector<Rect>;
using K = Redraw::Kind;

const CostWeights usual{0.05, 50, 50};

// A record with only what pricing reads: each command's reach and work.
DrawnFrame frame_of(std::vector<std::pair<std::optional<Rect>, Work>> commands) {
    DrawnFrame f;
    for (auto& [reach, work] : commands) {
        f.cull.push_back(reach);
        f.work.push_back(work);
    }
    return f;
}

TEST(Priced, OnlyPlansOfSeveralRectangles) {
    const DrawnFrame f = frame_of({{Rect{0, 0, 10, 10}, {1000, 0, false}}});
    const Redraw plans[] = {
        {K::Unchanged, {}}, {K::Rects, {{0, 0, 10, 10}}}, {K::WholeLarge, {}}, {K::WholeUnknown, {}}};
    for (const auto& p : plans) EXPECT_EQ(f.priced(p, 1000, 1000, usual), p);

    DrawnFrame uneven = frame_of({{Rect{0, 0, 10, 10}, {1000, 0, false}}});
    uneven.work.push_back({});
    const Redraw two{K::Rects, {{0, 0, 10, 10}, {100, 0, 110, 10}}};
    EXPECT_EQ(uneven.priced(two, 1000, 1000, usual), two);
}

TEST(Priced, JoinsWhereTheSameCommandsWouldBeDrawnTwice) {
    const Redraw two{K::Rects, {{0, 0, 10, 10}, {100, 0, 110, 10}}};
    // Cheap commands of their own: joining only adds area.
    const DrawnFrame cheap = frame_of({{Rect{0, 0, 10, 10}, {1, 6, false}}, {Rect{100, 0, 110, 10}, {1, 6, false}}});
    EXPECT_EQ(cheap.priced(two, 1000, 1000, usual), two);
    // One shape of 1000 draws under both: 50000 saved against 1000 pixels more.
    const DrawnFrame shared = frame_of({{Rect{0, 0, 110, 10}, {1000, 0, false}}});
    EXPECT_EQ(shared.priced(two, 1000, 1000, usual), (Redraw{K::Rects, {{0, 0, 110, 10}}}));
    // Unless the join covers more than it saves.
    const Redraw apart{K::Rects, {{0, 0, 10, 10}, {900, 900, 910, 910}}};
    const DrawnFrame wide = frame_of({{Rect{0, 0, 910, 910}, {1000, 0, false}}});
    EXPECT_EQ(wide.priced(apart, 1000, 1000, usual), apart);
    // A join worth making that covers half the target is a whole redraw.
    const DrawnFrame dear = frame_of({{Rect{0, 0, 910, 910}, {20000, 0, false}}});
    EXPECT_EQ(dear.priced(apart, 1000, 1000, usual).kind, K::WholeLarge);
    EXPECT_EQ(dear.priced(apart, 1000, 2000, usual), (Redraw{K::Rects, {{0, 0, 910, 910}}}));
}

TEST(Priced, CommandsWithoutReachCostInEveryRectangle) {
    // 198 draws (9900) in each of two corner pixels of a 100 × 100 target: joining
    // would cost 48 more, but twice 9951 is more than drawing everything once.
    const Redraw corners{K::Rects, {{0, 0, 1, 1}, {99, 99, 100, 100}}};
    const DrawnFrame f = frame_of({{std::nullopt, {198, 0, false}}});
    EXPECT_EQ(f.priced(corners, 100, 100, usual).kind, K::WholeCheaper);
    // With the command's reach known to touch one corner only, the plan stands.
    const DrawnFrame g = frame_of({{Rect{0, 0, 1, 1}, {198, 0, false}}});
    EXPECT_EQ(g.priced(corners, 100, 100, usual), corners);
}

TEST(Priced, JoinedGroupsComeLast) {
    const Redraw three{K::Rects, {{0, 0, 10, 10}, {500, 500, 510, 510}, {20, 0, 30, 10}}};
    const DrawnFrame f = frame_of({{Rect{0, 0, 30, 10}, {1000, 0, false}}, {Rect{500, 500, 510, 510}, {1, 6, false}}});
    EXPECT_EQ(f.priced(three, 1000, 1000, usual), (Redraw{K::Rects, {{500, 500, 510, 510}, {0, 0, 30, 10}}}));
}

TEST(Priced, AJoinTakesInTheGroupsItOverlaps) {
    // Joining the outer two would cover the middle one, so all three become one.
    const Redraw three{K::Rects, {{0, 0, 10, 10}, {100, 100, 110, 110}, {40, 40, 60, 60}}};
    const DrawnFrame f = frame_of({{Rect{0, 0, 110, 110}, {1000, 0, false}}});
    EXPECT_EQ(f.priced(three, 1000, 1000, usual), (Redraw{K::Rects, {{0, 0, 110, 110}}}));
}

}  // namespace
}  // namespace pennon_render::damage::redraw_cost_test
