#include "render/software/backend/entry_planning.hpp"

#include "render/filters.hpp"
#include "render/software/backend/core_kinds.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"

#include <gtest/gtest.h>

namespace pennon_render_software::entry_planning_test {
namespace {

using pennon_render::BitmapCacheEntry;
using pennon_render::BitmapHandle;
using pennon_render::CommandList;
using pennon_render::damage::Rect;

BitmapHandle texture(std::uint32_t w, std::uint32_t h) {
    auto made = create_empty_texture(w, h);
    EXPECT_TRUE(made.has_value());
    return *made;
}

// A whole-bitmap draw of `source` at (x, y) pixels.
pennon_render::Command copy_of(const BitmapHandle& source, std::int32_t x_twips, std::int32_t y_twips, std::uint32_t w,
                               std::uint32_t h) {
    pennon_render::cmd::RenderBitmap d;
    d.bitmap = source;
    d.transform.matrix.tx = swf::Twips{x_twips};
    d.transform.matrix.ty = swf::Twips{y_twips};
    d.region = pennon_render::PixelRegion::for_whole_size(w, h);
    return d;
}

// Commands can't be copied out of a braced list: moved in one by one.
template <class... C>
std::vector<pennon_render::Command> cmds(C&&... c) {
    std::vector<pennon_render::Command> out;
    (out.push_back(std::forward<C>(c)), ...);
    return out;
}

BitmapCacheEntry entry_drawing(const BitmapHandle& target, std::vector<pennon_render::Command> commands) {
    BitmapCacheEntry e;
    e.handle = target;
    for (auto& c : commands) e.commands.commands().push_back(std::move(c));
    e.clear = swf::Color{0, 0, 0, 0};
    return e;
}

TEST(DrawingOrder, CachesComeAfterTheCachesTheyDraw) {
    auto a = texture(8, 8), b = texture(8, 8), c = texture(8, 8);
    // b draws a, c draws b and itself: levels 0, 1, 2 in the given order.
    std::vector<BitmapCacheEntry> entries;
    entries.push_back(entry_drawing(a, cmds()));
    entries.push_back(entry_drawing(b, cmds(copy_of(a, 0, 0, 8, 8))));
    entries.push_back(entry_drawing(c, cmds(copy_of(b, 0, 0, 8, 8), copy_of(c, 0, 0, 8, 8))));
    auto order = engine::in_drawing_order(entries);
    EXPECT_TRUE(order.kept);
    EXPECT_EQ(order.order, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(order.levels, (std::vector<std::uint32_t>{0, 1, 2}));

    // Independent caches share level 0 and keep their order around a later one.
    std::vector<BitmapCacheEntry> mixed;
    mixed.push_back(entry_drawing(b, cmds(copy_of(a, 0, 0, 8, 8))));
    mixed.push_back(entry_drawing(a, cmds()));
    mixed.push_back(entry_drawing(c, cmds()));
    auto out_of_order = engine::in_drawing_order(mixed);
    // b draws a, which is planned after it: the order stays, levels by position.
    EXPECT_FALSE(out_of_order.kept);
    EXPECT_EQ(out_of_order.order, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(out_of_order.levels, (std::vector<std::uint32_t>{0, 1, 2}));
}

TEST(DrawingOrder, LevelsSortStablyWhenInOrder) {
    auto a = texture(4, 4), b = texture(4, 4), c = texture(4, 4), d = texture(4, 4);
    std::vector<BitmapCacheEntry> entries;
    entries.push_back(entry_drawing(a, cmds()));
    entries.push_back(entry_drawing(b, cmds(copy_of(a, 0, 0, 4, 4))));
    entries.push_back(entry_drawing(c, cmds()));
    entries.push_back(entry_drawing(d, cmds(copy_of(b, 0, 0, 4, 4))));
    auto order = engine::in_drawing_order(entries);
    EXPECT_EQ(order.order, (std::vector<std::size_t>{0, 2, 1, 3}));
    EXPECT_EQ(order.levels, (std::vector<std::uint32_t>{0, 0, 1, 2}));
}

TEST(PlainCopies, OnlyWholePixelCopiesThatDontOverlapOrReadTheTarget) {
    auto target = texture(64, 64), s1 = texture(16, 16), s2 = texture(16, 16);
    struct Case {
        const char* what;
        std::vector<pennon_render::Command> commands;
        bool copies;
    };
    auto smoothed = copy_of(s1, 0, 0, 16, 16);
    std::get<pennon_render::cmd::RenderBitmap>(smoothed).smoothing = true;
    auto tinted = copy_of(s1, 0, 0, 16, 16);
    std::get<pennon_render::cmd::RenderBitmap>(tinted).transform.color_transform.r_add = 1;
    std::vector<Case> cases;
    cases.push_back({"two copies side by side", cmds(copy_of(s1, 0, 0, 16, 16), copy_of(s2, 320, 0, 16, 16)), true});
    cases.push_back({"a copy at 10 twips", cmds(copy_of(s1, 10, 0, 16, 16)), false});
    cases.push_back({"overlapping copies", cmds(copy_of(s1, 0, 0, 16, 16), copy_of(s2, 200, 0, 16, 16)), false});
    cases.push_back({"smoothing on", cmds(std::move(smoothed)), false});
    cases.push_back({"colour transformed", cmds(std::move(tinted)), false});
    cases.push_back({"past the target's edge", cmds(copy_of(s1, 1000, 0, 16, 16)), false});
    cases.push_back({"a region past the source", cmds(copy_of(s1, 0, 0, 17, 16)), false});
    cases.push_back({"the target itself", cmds(copy_of(target, 0, 0, 16, 16)), false});
    cases.push_back({"nothing", cmds(), false});
    for (auto& c : cases) {
        auto e = entry_drawing(target, std::move(c.commands));
        EXPECT_EQ(is_plain_copies(e), c.copies) << c.what;
    }
    auto opaque = entry_drawing(target, cmds(copy_of(s1, 0, 0, 16, 16)));
    opaque.clear.a = 255;
    EXPECT_FALSE(is_plain_copies(opaque));
}

TEST(SpreadChoice, WholeSideBySideWhenBalancedSpreadWhenOneDominates) {
    using P = Prefer;
    struct Case {
        std::vector<std::uint64_t> costs;
        std::vector<Prefer> prefer;
        std::size_t threads;
        std::vector<bool> spread;
    };
    const Case cases[] = {
        // Two equal candidates on two threads: 115 * 2c >= 200c, both whole.
        {{100, 100}, {P::None, P::None}, 2, {false, false}},
        // A single one on two threads is spread.
        {{100}, {P::None}, 2, {true}},
        // One big and small ones: the big one is spread, then the rest balance.
        {{1000, 100, 100}, {P::None, P::None, P::None}, 2, {true, false, false}},
        // Three equal on two threads: S = 3c, M = 2c, 130 * 3c < 400c: the
        // first is spread whatever it prefers, then the other two balance.
        {{100, 100, 100}, {P::Whole, P::None, P::None}, 2, {true, false, false}},
        // 150, 100, 50 on two threads load 150 and 150: 115 * 300 >= 200 * 150,
        // all whole even when the first prefers spreading.
        {{150, 100, 50}, {P::Spread, P::None, P::None}, 2, {false, false, false}},
        // 4 candidates 4,3,3,2 on 3 threads: S = 12, loads 4,3,5 -> M = 5:
        // 1380 < 1500 and 1560 >= 1500: the preference decides.
        {{4, 3, 3, 2}, {P::Whole, P::None, P::None, P::None}, 3, {false, false, false, false}},
        {{4, 3, 3, 2}, {P::Spread, P::None, P::None, P::None}, 3, {true, false, false, false}},
        // No preference: stop when those preferring whole outweigh those preferring spread.
        {{4, 3, 3, 2}, {P::None, P::Whole, P::None, P::None}, 3, {false, false, false, false}},
        {{4, 3, 3, 2}, {P::None, P::Spread, P::None, P::None}, 3, {true, false, false, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(spread_choice(c.costs, c.prefer, c.threads), c.spread);
    }
}

TEST(Chains, RunsAreFoundByWhatTheyDrawAndMovedOnesAreDamage) {
    CommandList list;
    for (int i = 0; i < 5; ++i) list.commands().push_back(pennon_render::cmd::DrawRect{});
    // Commands 1-3 form one run; 4 stands alone.
    const std::uint8_t links[] = {0, 2, 3, 3, 0};
    std::vector<std::optional<Rect>> bounds = {Rect{0, 0, 1, 1}, Rect{10, 10, 20, 20}, Rect{15, 0, 30, 12},
                                               std::nullopt, Rect{50, 50, 60, 60}};
    auto chains = run_chains(bounds, list, std::span<const std::uint8_t>(links));
    ASSERT_EQ(chains.size(), 1u);
    // A member without bounds makes the chain's place unbounded.
    EXPECT_EQ(chains[0].rect, Rect::everything());
    bounds[3] = Rect{12, 12, 14, 14};
    chains = run_chains(bounds, list, std::span<const std::uint8_t>(links));
    EXPECT_EQ(chains[0].rect, (Rect{10, 0, 30, 20}));

    // Without link marks, or with lists of other lengths, there are none.
    EXPECT_TRUE(run_chains(bounds, list, std::nullopt).empty());
    EXPECT_TRUE(run_chains(std::span(bounds).first(4), list, std::span<const std::uint8_t>(links)).empty());

    // The same chain in the same place is no damage; moved, both places are.
    EXPECT_TRUE(moved_seams(chains, chains).empty());
    auto moved_bounds = bounds;
    moved_bounds[1] = Rect{100, 100, 110, 110};
    auto moved = run_chains(moved_bounds, list, std::span<const std::uint8_t>(links));
    auto damage = moved_seams(chains, moved);
    ASSERT_EQ(damage.size(), 2u);
    EXPECT_TRUE((damage[0] == Rect{10, 0, 30, 20} && damage[1] == moved[0].rect) ||
                (damage[1] == Rect{10, 0, 30, 20} && damage[0] == moved[0].rect));
}

TEST(CoreKinds, CpuidRulesInOrder) {
    using K = cpus::CoreKinds::Kind;
    cpus::CpuidFacts hybrid;
    hybrid.available = true;
    hybrid.max_basic_leaf = 0x20;
    hybrid.hybrid_flag = true;
    EXPECT_EQ(cpus::core_kinds_from(hybrid).kind, K::Different);
    EXPECT_EQ(cpus::core_kinds_from(hybrid).describe(), "cores of different kinds, from the CPUID hybrid flag");

    cpus::CpuidFacts zen = {};
    zen.available = true;
    zen.max_basic_leaf = 0x10;
    zen.amd = true;
    zen.family = 0x19;
    zen.model = 0x78;
    EXPECT_EQ(cpus::core_kinds_from(zen).kind, K::Different);
    zen.model = 0x61;
    EXPECT_EQ(cpus::core_kinds_from(zen).kind, K::One);
    zen.max_extended_leaf = 0x80000026;
    zen.amd_heterogeneous = true;
    EXPECT_EQ(cpus::core_kinds_from(zen).source, "AMD's heterogeneous-cores flag");

    EXPECT_EQ(cpus::core_kinds_from(cpus::CpuidFacts{}).describe(), "kinds of core not known");
}

TEST(FilterWork, PassesWeightedByKind) {
    auto bitmap = texture(100, 100);
    BitmapCacheEntry e;
    e.handle = bitmap;
    auto blur = std::make_shared<pennon_render::Filter>();
    swf::types::BlurFilter b;
    b.flags.bits = 3 << 3;
    blur->value = b;
    e.filters = {blur};
    std::vector<BitmapCacheEntry> entries;
    entries.push_back(e);
    EXPECT_EQ(filter_work(entries), 120000u);  // 3 passes, weighed 4 each
    EXPECT_EQ(cache_pixels(entries), 10000u);

    auto glow = std::make_shared<pennon_render::Filter>();
    swf::types::GlowFilter g;
    g.flags.bits = 2;
    glow->value = g;
    auto bevel = std::make_shared<pennon_render::Filter>();
    swf::types::BevelFilter v;
    v.flags.bits = 1;
    bevel->value = v;
    auto matrix = std::make_shared<pennon_render::Filter>();
    matrix->value = swf::types::ColorMatrixFilter{};
    entries[0].filters = {glow, bevel, matrix};
    EXPECT_EQ(filter_work(entries), 30000u);
}

}  // namespace
}  // namespace pennon_render_software::entry_planning_test
