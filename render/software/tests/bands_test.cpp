#include "render/software/backend/bands.hpp"

#include "render/software/strip/sdraw.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

namespace pennon_render_software::engine::bands_test {
namespace {

using pennon_render::CommandList;
using pennon_render::damage::Rect;

// A list of n rectangle draws told apart by their red channel.
std::shared_ptr<const CommandList> draws(int n) {
    CommandList list;
    for (int i = 0; i < n; ++i) {
        pennon_render::cmd::DrawRect r;
        r.color = swf::Color{static_cast<std::uint8_t>(i), 0, 0, 255};
        list.commands().push_back(r);
    }
    return std::make_shared<const CommandList>(std::move(list));
}

// The red channels of a part's draws, -1 for a run-break marker.
std::vector<int> ids(const Part& part) {
    std::vector<int> out;
    const CommandList list = take_commands(CommandList(part.commands), part.picks);
    for (const auto& c : list.commands()) {
        if (const auto* r = std::get_if<pennon_render::cmd::DrawRect>(&c)) {
            out.push_back(r->color.r);
        } else if (const auto* b = std::get_if<pennon_render::cmd::Blend>(&c)) {
            EXPECT_EQ(b->bounds, strata::RUN_BREAK);
            EXPECT_TRUE(b->commands && b->commands->commands().empty());
            out.push_back(-1);
        }
    }
    return out;
}

std::vector<std::uint32_t> heights(std::span<const Rect> bands) {
    std::vector<std::uint32_t> out;
    for (const Rect& b : bands) out.push_back(static_cast<std::uint32_t>(b.y_max - b.y_min));
    return out;
}

TEST(Bands, CutsByAreaWithBandsOfAtLeast32Rows) {
    struct Case {
        std::vector<Rect> damage;
        std::size_t per_thread, threads;
        std::vector<std::uint32_t> rows;
    };
    const Case cases[] = {
        // 512 x 512 on 4 threads, 2 a thread: per band 32768 px, 8 bands of 64.
        {{{0, 0, 512, 512}}, 2, 4, std::vector<std::uint32_t>(8, 64)},
        {{{0, 0, 512, 512}}, 4, 4, std::vector<std::uint32_t>(16, 32)},
        // 300 x 100 and 400 x 200 on 2 threads, 4 a thread: per band 13750.
        // Band heights are rounded up to whole tile rows: 34 -> 36.
        {{{0, 0, 300, 100}, {0, 100, 400, 300}}, 4, 2, {36, 36, 28, 36, 36, 36, 36, 36, 20}},
        // Two bands of 10 rows would be too thin: one band of 20.
        {{{0, 0, 200, 20}, {0, 20, 200, 40}}, 1, 4, {20, 20}},
        // Empty rectangles give nothing.
        {{{5, 5, 5, 50}, {0, 0, 64, 64}}, 1, 1, {64}},
    };
    for (const Case& c : cases) {
        auto bands = cut(c.damage, c.per_thread, c.threads);
        EXPECT_EQ(heights(bands), c.rows);
    }
}

TEST(Bands, PartsStartOnTheFramesTiles) {
    // A damaged rectangle from column 3, row 6 is drawn from column 0, row 4,
    // so that its strips are cut where a whole drawing cuts them.
    const Rect damage[] = {{3, 6, 50, 70}};
    std::vector<std::optional<Rect>> bounds = {Rect{0, 4, 10, 6}};
    auto parts = parts_of(bounds, draws(1), damage, std::nullopt);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].rect, (PixelRect{0, 4, 50, 66}));
    EXPECT_EQ(ids(parts[0]), (std::vector<int>{0}));  // touches the added rows only
    const Rect wide[] = {{3, 6, 50, 70}, {161, 90, 300, 400}};
    for (const Rect& band : cut(wide, 2, 3)) {
        EXPECT_EQ(band.x_min % 4, 0);
        EXPECT_EQ(band.y_min % 4, 0);
    }
}

TEST(Bands, NegativeCornersMoveToZeroKeepingTheSize) {
    const Rect damage[] = {{-10, -20, 90, 80}};
    auto bands = cut(damage, 1, 1);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0].x_min, 0);
    EXPECT_EQ(bands[0].y_min, 0);
    EXPECT_EQ(bands[0].x_max, 100);
    EXPECT_EQ(bands[0].y_max, 100);
}

TEST(Bands, SmallDrawingsAndOneThreadAreNotCut) {
    std::vector<std::optional<Rect>> bounds(3, std::nullopt);
    auto small = whole_on_threads(bounds, CommandList(*draws(3)), 255, 257, 4, std::nullopt);
    EXPECT_TRUE(std::holds_alternative<Plan::Whole>(small.kind));
    auto one_thread = whole_on_threads(bounds, CommandList(*draws(3)), 1920, 1080, 1, std::nullopt);
    EXPECT_TRUE(std::holds_alternative<Plan::Whole>(one_thread.kind));
    auto cut_up = whole_on_threads(bounds, CommandList(*draws(3)), 256, 256, 2, std::nullopt);
    ASSERT_TRUE(std::holds_alternative<Plan::Parts>(cut_up.kind));
    // Commands without bounds are in every part.
    for (const Part& p : std::get<Plan::Parts>(cut_up.kind).parts) EXPECT_EQ(ids(p), (std::vector<int>{0, 1, 2}));
}

// Bands one under the other (as cut from one rectangle) are searched, others
// tested one by one: both give every command to exactly the bands its bounds
// overlap, against a plain test of every pair.
TEST(Bands, EveryCommandGoesToTheBandsItOverlapsWhateverTheLayout) {
    std::mt19937 rng(11);
    auto coord = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto plain_overlap = [](const Rect& a, const Rect& b) {
        return std::max(a.x_min, b.x_min) < std::min(a.x_max, b.x_max) &&
               std::max(a.y_min, b.y_min) < std::min(a.y_max, b.y_max);
    };
    for (int round = 0; round < 200; ++round) {
        const int n = coord(1, 40);
        std::vector<std::optional<Rect>> bounds;
        for (int i = 0; i < n; ++i) {
            if (coord(0, 9) == 0) {
                bounds.emplace_back(std::nullopt);
                continue;
            }
            const int x = coord(-50, 400), y = coord(-50, 400);
            bounds.emplace_back(Rect{x, y, x + coord(-5, 200), y + coord(-5, 200)});  // some empty
        }
        std::vector<Rect> bands;
        if (round % 2 == 0) {  // stacked, as cut makes them
            const int x0 = 4 * coord(0, 20), x1 = x0 + coord(1, 300);
            int y = 4 * coord(0, 20);
            for (int j = coord(1, 8); j > 0; --j) {
                const int h = 4 * coord(1, 30);
                bands.push_back(Rect{x0, y, x1, y + h});
                y += h;
            }
        } else {  // anywhere, overlapping or apart
            for (int j = coord(1, 8); j > 0; --j) {
                const int x = 4 * coord(0, 80), y = 4 * coord(0, 80);
                bands.push_back(Rect{x, y, x + coord(1, 200), y + coord(1, 200)});
            }
        }
        const auto parts = parts_of(bounds, draws(n), bands, std::nullopt);
        ASSERT_EQ(parts.size(), bands.size());
        for (std::size_t j = 0; j < bands.size(); ++j) {
            std::vector<int> want;
            for (int i = 0; i < n; ++i)
                if (!bounds[i] || plain_overlap(*bounds[i], bands[j])) want.push_back(i);
            EXPECT_EQ(ids(parts[j]), want) << "round " << round << " band " << j;
        }
    }
}

// A layout's price, plainly: every draw in every band its bounds overlap
// (every band for a draw of unknown bounds), bands handed in order to the
// thread that frees first.
LayoutCost plain_cost(const std::vector<std::optional<Rect>>& bounds, std::span<const Rect> bands,
                      std::size_t threads) {
    constexpr double record = 2000.0, band_pixel = 2.5, cover_pixel = 0.06;
    std::vector<double> cost;
    std::uint64_t times = 0, counted = 0;
    for (const Rect& band : bands) cost.push_back(band_pixel * static_cast<double>(band.area()));
    for (const auto& b : bounds) {
        if (b) ++counted;
        for (std::size_t j = 0; j < bands.size(); ++j) {
            if (!b) {
                cost[j] += record;
                continue;
            }
            const std::int64_t w =
                std::int64_t{std::min(b->x_max, bands[j].x_max)} - std::max(b->x_min, bands[j].x_min);
            const std::int64_t h =
                std::int64_t{std::min(b->y_max, bands[j].y_max)} - std::max(b->y_min, bands[j].y_min);
            if (w <= 0 || h <= 0) continue;
            ++times;
            cost[j] += record + cover_pixel * static_cast<double>(w * h);
        }
    }
    std::vector<double> free_at(threads, 0.0);
    for (const double c : cost) *std::min_element(free_at.begin(), free_at.end()) += c;
    LayoutCost out;
    out.time = *std::max_element(free_at.begin(), free_at.end());
    out.recorded = counted ? static_cast<double>(times) / static_cast<double>(counted) : 0.0;
    return out;
}

// Layouts priced draw by draw and, for a stack of bands, from the draws
// summed by row, agree with the plain price; the row sums refuse bands that
// are not stacked over their rectangle.
TEST(Bands, LayoutPricesMatchAPlainCount) {
    std::mt19937 rng(5);
    auto coord = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 300; ++round) {
        std::vector<std::optional<Rect>> bounds;
        for (int i = coord(0, 60); i > 0; --i) {
            if (coord(0, 12) == 0) {
                bounds.emplace_back(std::nullopt);
                continue;
            }
            const int x = coord(-80, 500), y = coord(-80, 500);
            bounds.emplace_back(Rect{x, y, x + coord(-5, 300), y + coord(-5, 300)});  // some empty
        }
        const int x0 = 4 * coord(0, 20), x1 = x0 + coord(1, 400);
        const int top = 4 * coord(0, 20);
        std::vector<Rect> bands;
        int y = top;
        for (int j = coord(1, 12); j > 0; --j) {
            const int h = coord(1, 90);
            bands.push_back(Rect{x0, y, x1, y + h});
            y += h;
        }
        const std::size_t threads = static_cast<std::size_t>(coord(1, 7));
        const LayoutCost want = plain_cost(bounds, bands, threads);
        const LayoutCost walked = layout_cost(bounds, bands, threads);
        EXPECT_NEAR(walked.time, want.time, 1e-9 * want.time) << round;
        EXPECT_DOUBLE_EQ(walked.recorded, want.recorded) << round;
        const RowProfile profile(bounds, Rect{x0, top, x1, y});
        const auto summed = profile.price(bands, threads);
        ASSERT_TRUE(summed) << round;
        EXPECT_NEAR(summed->time, want.time, 1e-9 * want.time) << round;
        EXPECT_DOUBLE_EQ(summed->recorded, want.recorded) << round;
        // A gap between bands, other columns, or a stack not reaching the end.
        if (bands.size() >= 2) {
            auto gap = bands;
            gap[1].y_min += 1;
            if (!gap[1].is_empty()) {
                EXPECT_FALSE(profile.price(gap, threads));
            }
        }
        auto narrower = bands;
        narrower[0].x_max -= 1;
        EXPECT_FALSE(profile.price(narrower, threads));
        EXPECT_FALSE(profile.price(std::span<const Rect>(bands).first(bands.size() - 1), threads) && bands.size() > 1);
    }
}

TEST(Bands, CommandsGoOnlyToTheBandsTheyTouch) {
    // Two bands of 100 rows; command 0 in the top, 1 in the bottom, 2 across
    // both, 3 touching the seam only along its edge.
    const Rect bands[] = {{0, 0, 100, 100}, {0, 100, 100, 200}};
    std::vector<std::optional<Rect>> bounds = {Rect{0, 0, 10, 10}, Rect{0, 150, 10, 160}, Rect{0, 90, 10, 110},
                                               Rect{0, 80, 10, 100}};
    auto parts = parts_of(bounds, draws(4), bands, std::nullopt);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].rect, (PixelRect{0, 0, 100, 100}));
    EXPECT_EQ(parts[1].rect, (PixelRect{0, 100, 100, 100}));
    EXPECT_EQ(ids(parts[0]), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(ids(parts[1]), (std::vector<int>{1, 2}));
    // Bounds that don't match the list put every command everywhere.
    std::vector<std::optional<Rect>> short_bounds = {Rect{0, 0, 10, 10}};
    auto all = parts_of(short_bounds, draws(4), bands, std::nullopt);
    EXPECT_EQ(ids(all[1]), (std::vector<int>{0, 1, 2, 3}));
}

TEST(Bands, RunsStayTogetherAndBreakWhereABandSkipsTheirRest) {
    const Rect bands[] = {{0, 0, 100, 100}, {0, 100, 100, 200}};
    // 0 and 1 form a run (1 joins 0) reaching both bands; 2 is only in the
    // bottom band, 3 only in the top one, 4 in both.
    std::vector<std::optional<Rect>> bounds = {Rect{0, 0, 10, 10}, Rect{0, 150, 10, 160}, Rect{0, 150, 10, 160},
                                               Rect{0, 10, 10, 20}, Rect{0, 0, 100, 200}};
    const std::uint8_t links[] = {2, 3, 0, 0, 0};
    auto parts = parts_of(bounds, draws(5), bands, std::span<const std::uint8_t>(links));
    // Top band: the run, then 2 is skipped after a run member: a break before 3.
    EXPECT_EQ(ids(parts[0]), (std::vector<int>{0, 1, -1, 3, 4}));
    // Bottom band: 3 skipped after 2, which is not in a run: no break.
    EXPECT_EQ(ids(parts[1]), (std::vector<int>{0, 1, 2, 4}));
    // Without link marks there is never a marker and runs are not joined.
    auto plain = parts_of(bounds, draws(5), bands, std::nullopt);
    EXPECT_EQ(ids(plain[0]), (std::vector<int>{0, 3, 4}));
}

// 2 or 4 bands a thread, whichever is expected to end first: many bands where
// the drawing is uneven, fewer where every band would record the same draws
// again, and 1 a thread only when 2 would record each draw too often.
TEST(Bands, ThreadsGetAsManyBandsAsTheDrawingIsUneven) {
    const Rect frame[] = {{0, 0, 512, 512}};
    std::vector<std::optional<Rect>> grid;  // small draws spread evenly
    for (int y = 0; y < 512; y += 16)
        for (int x = 0; x < 512; x += 16) grid.emplace_back(Rect{x, y, x + 8, y + 8});
    std::vector<std::optional<Rect>> top = grid;  // and many more in the top quarter
    for (int k = 0; k < 4000; ++k) top.emplace_back(Rect{k % 500, k * 7 % 120, k % 500 + 12, k * 7 % 120 + 8});
    struct Case {
        const char* name;
        std::vector<std::optional<Rect>> bounds;
        std::size_t parts;
        std::size_t threads = 4;
    };
    const Case cases[] = {
        {"small draws in one corner", std::vector<std::optional<Rect>>(100, Rect{0, 0, 8, 8}), 16},
        {"small draws spread evenly", grid, 8},
        {"most draws in the top quarter", top, 16},
        // Recorded in all 8 bands of 2 a thread (at most 8), in 16 of 4.
        {"every draw covers the frame", std::vector<std::optional<Rect>>(10, Rect{0, 0, 512, 512}), 8},
        {"draws of unknown bounds", std::vector<std::optional<Rect>>(10, std::nullopt), 8},
        // On 7 threads recorded in all 13 bands of 2 a thread: too often.
        {"every draw covers the frame, 7 threads", std::vector<std::optional<Rect>>(10, Rect{0, 0, 512, 512}), 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parts =
            parts_on_threads(c.bounds, draws(static_cast<int>(c.bounds.size())), frame, c.threads, std::nullopt);
        EXPECT_EQ(parts.size(), c.parts);
        // Bands come in chunks of at most 8, keep their order and cover the frame.
        std::uint32_t y = 0;
        for (const Part& p : parts) {
            EXPECT_EQ(p.rect.y, y);
            y += p.rect.height;
        }
        EXPECT_EQ(y, 512u);
    }
}

}  // namespace
}  // namespace pennon_render_software::engine::bands_test
