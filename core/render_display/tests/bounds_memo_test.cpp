// The render's memo of walked bounds: a subtree taken from it gives what the
// walk gives, shift facts included, whichever order the subtrees are asked in
// and wherever their matrix was moved by whole twips (a cache's own space).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/display/kinds.hpp"
#include "core/render_display/bounds_memo.hpp"
#include "core/render_display/render_bounds.hpp"
#include "core/render_display/tests/command_listing.hpp"

namespace bounds_memo_test {

namespace {

using namespace render_display_testing;
using pennon_timeline::testing::TimelinePlayer;

// Six nested sprites, each with shapes beside the next: whole, scaled and
// turned placements, a blurred shape, and a clip-depth mask.
swfbuild::MovieBuilder nested_movie() {
    swfbuild::MovieBuilder mb(8);
    mb.define_shape(square(1, 200));
    mb.define_shape(square(2, 130));
    mb.define_shape(square(3, 4000));
    auto scaled = at(3, 1, 7, 3);
    scaled.matrix = swfbuild::Matrix::scale(2, 2, 7, 3);
    auto turned = at(4, 2, 11, -5);
    turned.matrix->a = turned.matrix->d = 0;
    turned.matrix->b = 65536;
    turned.matrix->c = -65536;
    auto blurry = at(5, 2, -60, 90);
    blurry.version = 3;
    blurry.filters = {swfbuild::blur_filter(10, 10, 1)};
    auto mask = at(6, 3, 0, 0);
    mask.clip_depth = 7;
    std::uint16_t inner = 0;
    for (std::uint16_t id = 20; id < 26; ++id) {
        swfbuild::TagStream s;
        s.place(at(1, 1, 100 + id, -40)).place(at(2, 2, -37, 15 + id));
        // The blur is the only thing that keeps the odd levels' walks from shifting.
        if (id % 2 == 0) s.place(scaled).place(mask);
        else s.place(turned).place(blurry);
        if (inner != 0) s.place(at(8, inner, 33, 21));
        s.show_frame().end();
        mb.define_sprite(id, s);
        inner = id;
    }
    mb.place(at(1, inner, 0, 0)).show_frame();
    return mb;
}

// Every container of the chain, outermost first, with the matrix a render
// reaches it under from `top`.
struct Reached {
    pennon_display::DisplayObject object;
    pennon_render::Matrix m;
};
std::vector<Reached> chain(const pennon_display::DisplayObject& outer, const pennon_render::Matrix& top) {
    std::vector<Reached> out{{outer, top}};
    while (auto* c = pennon_display::container_of(out.back().object)) {
        const auto next = c->child_at_depth(8);
        if (!next) break;
        out.push_back({*next, out.back().m * next->base().matrix});
    }
    return out;
}

struct Asked {
    rd::Rect bounds;
    rd::BoundsShift shift;
};
Asked ask(const Reached& r, float s, rd::BoundsMemo* memo, std::int32_t dx = 0, std::int32_t dy = 0) {
    Asked a;
    auto m = r.m;
    m.tx = swf::Twips{m.tx.get() + dx}, m.ty = swf::Twips{m.ty.get() + dy};
    a.bounds = rd::render_bounds_with_transform(r.object, m, true, s, s, a.shift, memo);
    return a;
}

void expect_same(const Asked& got, const Asked& want, const std::string& where) {
    EXPECT_EQ(got.bounds, want.bounds) << where;
    EXPECT_EQ(got.shift.exact, want.shift.exact) << where;
    EXPECT_EQ(got.shift.tx_min, want.shift.tx_min) << where;
    EXPECT_EQ(got.shift.tx_max, want.shift.tx_max) << where;
    EXPECT_EQ(got.shift.ty_min, want.shift.ty_min) << where;
    EXPECT_EQ(got.shift.ty_max, want.shift.ty_max) << where;
}

}  // namespace

TEST(BoundsMemo, SubtreesTakenFromTheMemoGiveWhatTheWalkGives) {
    TimelinePlayer player(nested_movie());
    player.tick();
    const auto outer = child_at(player.root(), 1);
    struct Top {
        float a, b, c, d;
        std::int32_t tx, ty;
        float scale;
    };
    const Top tops[] = {{1, 0, 0, 1, 0, 0, 1},         {1, 0, 0, 1, 1000, -400, 2}, {0, 1, -1, 0, 3, 5, 1},
                        {1.5f, 0, 0, 1.5f, 20, 20, 1}, {1, 0, 0, 1, 8388000, 0, 1}, {0.7f, 0.2f, -0.1f, 1.1f, 9, 4, 3}};
    enum class Order { OuterFirst, InnerFirst, EveryOtherFirst };
    std::size_t kept = 0;
    for (std::size_t t = 0; t < std::size(tops); ++t) {
        pennon_render::Matrix top;
        top.a = tops[t].a, top.b = tops[t].b, top.c = tops[t].c, top.d = tops[t].d;
        top.tx = swf::Twips{tops[t].tx}, top.ty = swf::Twips{tops[t].ty};
        const auto reached = chain(outer, top);
        ASSERT_EQ(reached.size(), 6u);
        // Moves of a level's matrix, as a cache's space moves it.
        const std::pair<std::int32_t, std::int32_t> moves[] = {{0, 0}, {-1234, 77}, {5000000, -3}, {-8388000, 0}};
        std::vector<std::vector<Asked>> walked;
        for (const auto& r : reached) {
            walked.emplace_back();
            for (auto [dx, dy] : moves) walked.back().push_back(ask(r, tops[t].scale, nullptr, dx, dy));
        }
        for (Order order : {Order::OuterFirst, Order::InnerFirst, Order::EveryOtherFirst}) {
            std::vector<std::size_t> asked;
            for (std::size_t i = 0; i < reached.size(); ++i) asked.push_back(i);
            if (order == Order::InnerFirst) std::reverse(asked.begin(), asked.end());
            if (order == Order::EveryOtherFirst)
                std::stable_partition(asked.begin(), asked.end(), [](std::size_t i) { return i % 2 == 1; });
            rd::BoundsMemo memo;
            // Twice: the second round answers every level from the memo.
            for (int round = 0; round < 2; ++round)
                for (std::size_t i : asked)
                    for (std::size_t v = 0; v < std::size(moves); ++v)
                        expect_same(
                            ask(reached[i], tops[t].scale, &memo, moves[v].first, moves[v].second), walked[i][v],
                            "top " + std::to_string(t) + ", order " + std::to_string(int(order)) + ", level " +
                                std::to_string(i) + ", move " + std::to_string(v) + ", round " + std::to_string(round));
            kept += memo.size();
        }
    }
    EXPECT_GT(kept, 0u);
}

// A memo holds for one render only: the tree changed after it was filled
// gives the old answer until it is cleared.
TEST(BoundsMemo, AnAnswerComesFromTheMemoUntilItIsCleared) {
    TimelinePlayer player(nested_movie());
    player.tick();
    const auto reached = chain(child_at(player.root(), 1), pennon_render::Matrix{});
    rd::BoundsMemo memo;
    const Asked before = ask(reached[0], 1, &memo);
    const std::size_t kept = memo.size();
    EXPECT_GE(kept, 2u) << "the outer walk keeps the larger nested subtrees";

    // The innermost clip moved far: a new walk sees it, the memo does not.
    auto& moved = reached.back().object.base_mut().matrix;
    moved.tx = swf::Twips{moved.tx.get() + 100000};
    const Asked fresh = ask(reached[0], 1, nullptr);
    EXPECT_NE(fresh.bounds, before.bounds);
    expect_same(ask(reached[0], 1, &memo), before, "from the memo");
    memo.clear();
    expect_same(ask(reached[0], 1, &memo), fresh, "after clearing");
}

}  // namespace bounds_memo_test
