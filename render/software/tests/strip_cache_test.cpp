// The strip cache: when items are drawn, kept and replayed; kept strips drawn
// again equal a fresh draw byte for byte; ageing, eviction, block reuse and
// compaction by frames; the byte budget; sheds; and the whole-frame counts.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>
#include <set>
#include <thread>
#include <vector>

#include "memory/memory_ceiling.hpp"
#include "memory/refusal_window.hpp"
#include "render/software/strip/strip_cache.hpp"
#include "render/software/strip/strip_cache_store_internal.hpp"
#include "strata/common/simd/level.hpp"
#include "strata/cpu/render_context.hpp"

namespace {

namespace scache = pennon_render_software::strip_cache;
using scache::Outcome;
using strata_common::Strip;
using strata_common::curve::PathEl;
using strata_common::curve::Point;

constexpr std::uint64_t GIB = std::uint64_t{1} << 30;

pennon_render::Matrix at(float a, std::int32_t tx) {
    pennon_render::Matrix m;
    m.a = a;
    m.d = a;
    m.tx = swf::Twips{tx};
    return m;
}

struct Handler {
    std::array<std::uint32_t, 16> hints{};
    std::uint8_t strip_class = 0;
    std::uint32_t width = 200, height = 100;
    std::int32_t origin_y = 0;
    bool keepable = true;
    std::vector<Strip> strips;
    std::vector<std::uint8_t> alphas;

    scache::Ticket look(std::uint64_t shape, std::uint32_t item, const pennon_render::Matrix& m = at(1, 0)) {
        scache::Lookup l;
        l.strips_keepable = keepable;
        l.width = width;
        l.height = height;
        l.origin_y = origin_y;
        l.quality = 2;
        l.strip_class = strip_class;
        l.shard_hints = &hints;
        return scache::kept(l, shape, item, m, strips, alphas);
    }
};

// Strips of `n` words' worth: n / 2 - 4 strips and 16 coverage bytes.
struct Fake {
    std::vector<Strip> strips;
    std::vector<std::uint8_t> alphas;
};
Fake fake(std::uint32_t strips, std::uint32_t alpha_base = 0, std::uint8_t seed = 1) {
    Fake f;
    for (std::uint32_t i = 0; i < strips; ++i)
        f.strips.push_back(Strip::make(static_cast<std::uint16_t>(4 * (i % 50)),
                                       static_cast<std::uint16_t>(4 * (i / 50)), alpha_base + 16 * (i % 2),
                                       i % 3 == 0));
    for (std::uint32_t i = 0; i < 37; ++i) f.alphas.push_back(static_cast<std::uint8_t>(seed + i * 7));
    return f;
}

class StripCache : public ::testing::Test {
protected:
    void SetUp() override { scache::testing::reset(1, 16 * GIB); }
    void TearDown() override {
        pennon_memory::refusal::testing::set_state(0);
        pennon_memory::memory_ceiling::set_level(0);
        scache::testing::reset(1, 16 * GIB);
    }
};

TEST_F(StripCache, SeenInTwoFramesThenReplayed) {
    Handler h;
    const Fake f = fake(20, 100);
    EXPECT_EQ(h.look(7, 3).outcome, Outcome::Plain);  // frame 1: placeholder
    EXPECT_EQ(h.look(7, 3).outcome, Outcome::Plain);  // again in the same frame
    scache::end_frame();
    const auto t = h.look(7, 3);
    ASSERT_EQ(t.outcome, Outcome::Record);  // frame 2: draw and keep
    scache::keep(t, f.strips, f.alphas, 100);
    scache::end_frame();
    ASSERT_EQ(h.look(7, 3).outcome, Outcome::Found);  // frame 3: replay
    ASSERT_EQ(h.strips.size(), f.strips.size());
    for (std::size_t i = 0; i < f.strips.size(); ++i) {
        EXPECT_EQ(h.strips[i].x, f.strips[i].x);
        EXPECT_EQ(h.strips[i].y, f.strips[i].y);
        EXPECT_EQ(h.strips[i].fill_gap(), f.strips[i].fill_gap());
        EXPECT_EQ(h.strips[i].alpha_idx(), f.strips[i].alpha_idx() - 100);  // counted from 0
    }
    EXPECT_EQ(h.alphas, f.alphas);
    // Another matrix, origin or quality is another item.
    EXPECT_EQ(h.look(7, 3, at(1, 20)).outcome, Outcome::Plain);
    EXPECT_EQ(h.look(7, 4).outcome, Outcome::Plain);
}

// An item drawn again elsewhere and kept again takes its own place in the
// block when its strips fit there: no dead words are left behind.
TEST_F(StripCache, KeptAgainInItsOwnPlace) {
    Handler h;
    const Fake f = fake(20);
    h.look(7, 3);
    scache::end_frame();
    scache::keep(h.look(7, 3), f.strips, f.alphas, 0);
    const auto kept = scache::stats();
    ASSERT_GT(kept.live_words, 0u);
    const auto& blocks = scache::cache().shards[0].shard.blocks;
    ASSERT_EQ(blocks.size(), 1u);
    const std::uint32_t filled = blocks[0].len;
    for (std::int32_t tile = 1; tile <= 3; ++tile) {
        scache::end_frame();
        // Moved by whole tiles: strips reaching the target's edge are drawn again.
        const auto t = h.look(7, 3, at(1, 80 * tile));
        ASSERT_EQ(t.outcome, Outcome::Record);
        scache::keep(t, f.strips, f.alphas, 0);
        EXPECT_EQ(scache::stats().live_words, kept.live_words);
        EXPECT_EQ(blocks[0].len, filled);
    }
    scache::end_frame();
    ASSERT_EQ(h.look(7, 3, at(1, 240)).outcome, Outcome::Found);
    EXPECT_EQ(h.alphas, f.alphas);
}

TEST_F(StripCache, NotKeepable) {
    struct Case {
        bool keepable;
        std::uint32_t width;
        std::uint32_t item;
    };
    for (const Case c : {Case{false, 200, 1}, Case{true, 65536, 1}, Case{true, 200, 1u << 30}}) {
        Handler h;
        h.keepable = c.keepable;
        h.width = c.width;
        EXPECT_EQ(h.look(1, c.item).outcome, Outcome::NotKeepable);
    }
    EXPECT_EQ(scache::stats().entries, 0u);
}

TEST_F(StripCache, KeyHashAndBudget) {
    scache::StripKey k;
    k.shape = 1;
    const auto h1 = scache::key_hash(k);
    k.place[3] = 1;
    EXPECT_NE(h1, scache::key_hash(k));
    EXPECT_EQ(scache::cap_for(16 * GIB), 64u << 20);
    EXPECT_EQ(scache::cap_for(4 * GIB), 24u << 20);
    EXPECT_EQ(scache::cap_for(6 * GIB), 32u << 20);
    EXPECT_EQ(scache::cap_for(0), 32u << 20);
    const auto t = scache::table_size(24u << 20, 1);
    EXPECT_EQ(t.buckets, 65536u);
    EXPECT_EQ(t.limit, 57344u);
    EXPECT_EQ(t.charge, 4'456'464u);
    EXPECT_EQ(scache::table_size(64u << 20, 2).buckets, 65536u);
    EXPECT_EQ(scache::table_size(100, 4).buckets, 8u);
}

// Ages count frame ends since the last lookup: an item seen once waits eight
// for its second sighting, whatever its class.
TEST_F(StripCache, PlaceholdersLiveEightFrames) {
    Handler part, whole;
    part.strip_class = 1;
    part.look(1, 1);
    whole.look(2, 1);
    scache::end_frame();                              // age 0
    for (int i = 0; i < 8; ++i) scache::end_frame();  // age 8
    EXPECT_EQ(scache::stats().entries, 2u);
    scache::end_frame();  // age 9
    EXPECT_EQ(scache::stats().entries, 0u);
}

// A shape moving by half pixels is back at its place within its tile eight
// frames later: it is kept then.
TEST_F(StripCache, SeenAgainEightFramesLaterIsKept) {
    Handler h;
    EXPECT_EQ(h.look(2, 1).outcome, Outcome::Plain);
    for (int i = 0; i < 8; ++i) scache::end_frame();
    EXPECT_EQ(h.look(2, 1).outcome, Outcome::Record);
}

TEST_F(StripCache, KeptStripsEvictedAfterThirtyFrames) {
    Handler h;
    h.look(5, 0);
    scache::end_frame();
    const auto t = h.look(5, 0);
    const Fake f = fake(10);
    scache::keep(t, f.strips, f.alphas, 0);
    scache::end_frame();                               // the frame it was kept in: age 0
    for (int i = 0; i < 29; ++i) scache::end_frame();  // ages 1..29
    EXPECT_EQ(scache::stats().kept_entries, 1u);
    scache::end_frame();  // age 30
    const auto s = scache::stats();
    EXPECT_EQ(s.kept_entries, 0u);
    EXPECT_EQ(s.entries, 0u);
    EXPECT_EQ(s.live_words, 0u);
}

TEST_F(StripCache, TightCacheEvictsStripsNotLookedUp) {
    // A small budget: 24 MiB less the table leaves room for 78 blocks.
    scache::testing::reset(1, 4 * GIB);
    Handler h;
    h.strip_class = 2;
    const Fake big = fake(8000);  // 16,010 words: four to a block
    for (std::uint32_t i = 0; i < 79 * 4 + 8; ++i) h.look(100, i);
    scache::end_frame();
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < 79 * 4 + 8; ++i) {
        const auto t = h.look(100, i);
        ASSERT_EQ(t.outcome, Outcome::Record);
        scache::keep(t, big.strips, big.alphas, 0);
        kept += h.look(100, i).outcome == Outcome::Found;
    }
    // The budget stopped new blocks: the last items stay placeholders.
    const std::uint64_t room = ((24u << 20) - scache::table_size(24u << 20, 1).charge) / 262144;
    ASSERT_EQ(room, 78u);
    EXPECT_EQ(kept, room * 4);
    auto s = scache::stats();
    EXPECT_EQ(s.blocks, room);
    EXPECT_LE(s.bytes, s.cap);
    EXPECT_EQ(s.block_bytes, room * 262144);
    // Over three quarters of the budget: strips not looked up in the frame just drawn go.
    scache::end_frame();
    h.look(100, 0);
    scache::end_frame();
    s = scache::stats();
    EXPECT_EQ(s.kept_entries, 1u);
    // Empty blocks: one spare kept besides the one in use and the current one; the rest freed.
    EXPECT_EQ(s.blocks, 3u);
    EXPECT_EQ(s.block_bytes, 3u * 262144);
    EXPECT_EQ(s.bytes, s.block_bytes + scache::table_size(24u << 20, 1).charge);
}

TEST_F(StripCache, SparseBlocksGiveUpStripsButKeepPlaceholders) {
    Handler h;
    h.strip_class = 2;
    const Fake big = fake(8000);
    for (std::uint32_t i = 0; i < 5; ++i) h.look(9, i);
    scache::end_frame();
    for (std::uint32_t i = 0; i < 5; ++i) scache::keep(h.look(9, i), big.strips, big.alphas, 0);
    // Items 0-3 fill block 0; item 4 opened block 1. Keep items 0-2 alive but let
    // 0-2 re-keep into block 1 and later: block 0 then has only item 3 live.
    scache::end_frame();
    for (std::uint32_t i = 0; i < 3; ++i) h.look(9, i);
    scache::end_frame();  // nothing sparse yet: live is full
    EXPECT_EQ(scache::stats().kept_entries, 5u);
    // Drop items 0..2 by age 30 while 3 and 4 are looked up every frame.
    for (int f = 0; f < 30; ++f) {
        h.look(9, 3);
        h.look(9, 4);
        scache::end_frame();
    }
    // Block 0 now holds 64,040 words of which 16,010 live: sparse. Item 3 gives
    // up its strips and stays a placeholder; its next lookup records again.
    h.look(9, 3);
    h.look(9, 4);
    scache::end_frame();
    const auto t = h.look(9, 3);
    EXPECT_EQ(t.outcome, Outcome::Record);
    EXPECT_EQ(h.look(9, 4).outcome, Outcome::Found);
}

TEST_F(StripCache, ShortMemoryAnswersPlainAndEmpties) {
    Handler h;
    h.look(1, 1);
    scache::end_frame();
    const Fake f = fake(4);
    scache::keep(h.look(1, 1), f.strips, f.alphas, 0);
    EXPECT_GT(scache::stats().bytes, 0u);
    scache::set_short(true);
    EXPECT_TRUE(scache::shedding());
    EXPECT_EQ(h.look(1, 1).outcome, Outcome::Plain);
    EXPECT_EQ(scache::stats().bytes, 0u);
    scache::set_short(false);
    // A refusal sheds at the frame start.
    h.look(1, 1);
    EXPECT_GT(scache::stats().bytes, 0u);
    pennon_memory::refusal::testing::set_state(256 + 1);
    scache::end_frame();
    EXPECT_EQ(scache::stats().bytes, 0u);
    pennon_memory::refusal::testing::set_state(0);
    pennon_memory::memory_ceiling::set_level(1);
    EXPECT_EQ(h.look(1, 1).outcome, Outcome::Plain);
    EXPECT_EQ(scache::stats().entries, 0u);
}

TEST_F(StripCache, ReleaseEmptiesEveryShard) {
    scache::testing::reset(4, 16 * GIB);
    Handler h;
    for (std::uint32_t i = 0; i < 40; ++i) h.look(i, 0);
    EXPECT_EQ(scache::stats().entries, 40u);
    EXPECT_GT(scache::stats().bytes, 0u);
    scache::release();
    const auto s = scache::stats();
    EXPECT_EQ(s.entries, 0u);
    EXPECT_EQ(s.bytes, 0u);
    EXPECT_EQ(s.block_bytes, 0u);
}

TEST_F(StripCache, NoMemoryForListsAnswersPlain) {
    scache::testing_detail::FAIL_LISTS.store(true);
    Handler h;
    EXPECT_EQ(h.look(1, 1).outcome, Outcome::Plain);
    scache::end_frame();
    EXPECT_EQ(h.look(1, 1).outcome, Outcome::Plain);
    EXPECT_EQ(scache::stats().bytes, 0u);
}

TEST_F(StripCache, RefusedBlockKeepsNothing) {
    scache::cache().admit = [] { return false; };
    Handler h;
    h.look(1, 1);
    scache::end_frame();
    const Fake f = fake(4);
    scache::keep(h.look(1, 1), f.strips, f.alphas, 0);
    EXPECT_EQ(h.look(1, 1).outcome, Outcome::Plain);  // still a placeholder, seen this frame
    scache::end_frame();
    EXPECT_EQ(h.look(1, 1).outcome, Outcome::Record);  // tries again
    EXPECT_EQ(scache::stats().block_bytes, 0u);
}

TEST_F(StripCache, FailedBlockAllocationTakesItsBytesBack) {
    Handler h;
    h.look(1, 1);
    scache::end_frame();
    const auto before = scache::stats();
    scache::testing_detail::FAIL_BLOCKS.store(true);
    const Fake f = fake(4);
    scache::keep(h.look(1, 1), f.strips, f.alphas, 0);
    const auto after = scache::stats();
    EXPECT_EQ(after.bytes, before.bytes);
    EXPECT_EQ(after.block_bytes, 0u);
    EXPECT_EQ(after.blocks, 0u);
    scache::testing_detail::FAIL_BLOCKS.store(false);
    scache::end_frame();
    scache::keep(h.look(1, 1), f.strips, f.alphas, 0);
    EXPECT_EQ(scache::stats().block_bytes, 262144u);
}

// Drawing threads look up and keep at once over several shards; the byte
// counts stay the sum of the shards' tables and blocks.
TEST_F(StripCache, ConcurrentLookupsAndKeeps) {
    scache::testing::reset(4, 16 * GIB);
    const Fake f = fake(300);
    for (int frame = 0; frame < 6; ++frame) {
        std::vector<std::thread> threads;
        for (std::uint32_t t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                Handler h;
                for (std::uint32_t i = 0; i < 400; ++i) {
                    const auto k = h.look(1000 + (i * 7 + t) % 300, i % 5);
                    if (k.outcome == Outcome::Record) scache::keep(k, f.strips, f.alphas, 0);
                }
            });
        for (auto& th : threads) th.join();
        scache::end_frame();
    }
    const auto s = scache::stats();
    EXPECT_GT(s.kept_entries, 0u);
    EXPECT_EQ(s.block_bytes, s.blocks * 262144);
    EXPECT_EQ(s.bytes, s.block_bytes + 4 * scache::table_size(64u << 20, 4).charge);
    scache::release();
    EXPECT_EQ(scache::stats().bytes, 0u);
}

// Threads drawing different parts of a frame use different shards; fewer
// parts than shards still reach every shard between them; without a part the
// hash alone decides.
TEST_F(StripCache, PartsKeepToTheirOwnShards) {
    struct Case {
        std::uint32_t shards, parts;
    };
    for (const Case c : {Case{8, 16}, Case{8, 8}, Case{8, 3}, Case{16, 2}, Case{4, 7}, Case{1, 4}}) {
        std::vector<std::set<std::uint32_t>> used(c.parts);
        for (std::uint32_t p = 0; p < c.parts; ++p) {
            const scache::PartScope scope(p, c.parts);
            for (std::uint64_t k = 0; k < 64; ++k)
                used[p].insert(scache::shard_of(c.shards, k * 0x9E3779B97F4A7C15ull));
        }
        std::set<std::uint32_t> all;
        for (std::uint32_t p = 0; p < c.parts; ++p) {
            for (const std::uint32_t s : used[p]) EXPECT_LT(s, c.shards);
            all.insert(used[p].begin(), used[p].end());
            // Neighbouring parts, drawn at the same time, never share a shard.
            if (p + 1 < c.parts && c.shards > 1) {
                for (const std::uint32_t s : used[p]) {
                    EXPECT_FALSE(used[p + 1].contains(s)) << c.shards << "/" << c.parts;
                }
            }
        }
        const std::uint32_t reached = c.parts >= c.shards ? c.shards : c.parts * (c.shards / std::bit_ceil(c.parts));
        EXPECT_EQ(all.size(), reached) << c.shards << "/" << c.parts;
    }
    std::set<std::uint32_t> hashed;
    for (std::uint64_t k = 0; k < 64; ++k) hashed.insert(scache::shard_of(8, k << 32));
    EXPECT_EQ(hashed.size(), 8u);
}

// Strips kept while drawing a part are found again by that part's lookups in
// the next frames.
TEST_F(StripCache, KeptUnderAPartReplayedUnderIt) {
    scache::testing::reset(8, 16 * GIB);
    const Fake f = fake(40);
    Handler h;
    for (int frame = 0; frame < 3; ++frame) {
        for (std::uint32_t part = 0; part < 4; ++part) {
            const scache::PartScope scope(part, 4);
            const auto t = h.look(77, part);
            if (frame == 0) {
                EXPECT_EQ(t.outcome, Outcome::Plain);
            }
            if (frame == 1) {
                EXPECT_EQ(t.outcome, Outcome::Record);
                scache::keep(t, f.strips, f.alphas, 0);
            }
            if (frame == 2) {
                EXPECT_EQ(t.outcome, Outcome::Found);
                EXPECT_EQ(h.strips.size(), f.strips.size());
            }
        }
        scache::end_frame();
    }
}

// Lookups, hits and stores of whole frames are counted apart: the redraw
// choice weighs stores against lookups.
TEST_F(StripCache, WholeCountsKeepLookupsHitsAndStoresApart) {
    auto counts = std::make_shared<scache::WholeCounts>();
    {
        scache::Sink sink(counts);
        Handler whole, part;
        part.strip_class = 1;
        const Fake f = fake(4);
        for (std::uint32_t i = 0; i < 3; ++i) whole.look(1, i);
        part.look(2, 0);
        scache::end_frame();
        for (std::uint32_t i = 0; i < 3; ++i) scache::keep(whole.look(1, i), f.strips, f.alphas, 0);
        scache::keep(part.look(2, 0), f.strips, f.alphas, 0);  // not a whole frame: not counted
        scache::end_frame();
        whole.look(1, 0);  // hit
        scache::flush_whole();
        EXPECT_EQ(scache::take_whole().lookups, 0u);
    }
    EXPECT_EQ(counts->lookups.load(), 7u);
    EXPECT_EQ(counts->stores.load(), 3u);
    EXPECT_EQ(counts->hits.load(), 1u);
    EXPECT_EQ(scache::current_sink(), nullptr);
}

// Real strips: a path recorded and kept, replayed next frame, rasterises to
// the same bytes as a fresh draw; drawing with the cache or without gives the
// same picture.
TEST_F(StripCache, ReplayEqualsFreshDrawByteForByte) {
    constexpr std::uint16_t W = 120, H = 90;
    std::vector<PathEl> star;
    for (int i = 0; i < 14; ++i) {
        const double a = std::numbers::pi * i / 7;
        const double r = i % 2 ? 18.3 : 40.7;
        const Point p{60.4 + r * std::cos(a), 45.2 + r * std::sin(a)};
        star.push_back(i == 0 ? PathEl::move_to(p) : PathEl::line_to(p));
    }
    star.push_back(PathEl::close_path());
    std::vector<PathEl> blob{PathEl::move_to({5.5, 80}), PathEl::quad_to({30, 10}, {70.25, 70}),
                             PathEl::curve_to({90, 95}, {115, 20}, {100, 5}), PathEl::close_path()};

    // One frame: the background fill, then both paths, each through the cache.
    auto frame = [&](bool cached) {
        auto ctx = strata_cpu::RenderContext::new_with(W, H, 0, strata_common::simd::detect());
        Handler h;
        h.width = W;
        h.height = H;
        ctx.paint = std::array<float, 4>{0.2f, 0.4f, 0.9f, 1.0f};
        ctx.fill_rect(0, 0, 50, 50);
        const std::vector<PathEl>* paths[] = {&star, &blob};
        const std::array<float, 4> colours[] = {{1, 0.5f, 0, 0.8f}, {0, 0.6f, 0.3f, 0.7f}};
        for (std::uint32_t i = 0; i < 2; ++i) {
            ctx.paint = colours[i];
            const auto t = cached ? h.look(77, i) : scache::Ticket{};
            if (t.outcome == Outcome::Found) {
                ctx.replay_strips(h.strips, h.alphas);
                continue;
            }
            const auto marks = ctx.dispatcher->strip_marks();
            ctx.fill_path(*paths[i]);
            if (t.outcome == Outcome::Record) {
                const auto made = ctx.dispatcher->strips_since(marks);
                scache::keep(t, made.strips, made.alphas, marks.alphas);
            }
        }
        std::vector<std::uint8_t> px(std::size_t{W} * H * 4);
        ctx.rasterize(px, strata_cpu::ImageRegistry{});
        return px;
    };
    const auto fresh = frame(false);
    std::vector<std::vector<std::uint8_t>> cached;
    for (int f = 0; f < 4; ++f) {
        cached.push_back(frame(true));
        scache::end_frame();
    }
    EXPECT_EQ(scache::stats().kept_entries, 2u);
    for (std::size_t f = 0; f < cached.size(); ++f) EXPECT_TRUE(cached[f] == fresh) << "frame " << f;
}

// A shape only moved between frames: kept strips moved by whole tiles replay
// as a fresh draw at the new place, and a move that would reach an edge (where
// strips are cut off) draws again.
namespace moved {

constexpr std::uint16_t W = 320, H = 320;

std::vector<PathEl> star_at(double ox, double oy) {
    std::vector<PathEl> star;
    for (int i = 0; i < 14; ++i) {
        const double a = std::numbers::pi * i / 7;
        const double r = i % 2 ? 9.3 : 20.7;
        const Point p{ox + 30.4 + r * std::cos(a), oy + 25.2 + r * std::sin(a)};
        star.push_back(i == 0 ? PathEl::move_to(p) : PathEl::line_to(p));
    }
    star.push_back(PathEl::close_path());
    return star;
}

// The shape's matrix moves with it, in twips.
pennon_render::Matrix moved(std::int32_t px, std::int32_t py) {
    pennon_render::Matrix m = at(1, px * 20);
    m.ty = swf::Twips{py * 20};
    return m;
}

struct Drawn {
    std::vector<std::uint8_t> px;
    Outcome outcome;
};

// The star at (x, y) in the rows from `top` (`rows` of them) of a W x H
// picture, through the cache or drawn afresh.
Drawn band(std::int32_t x, std::int32_t y, std::int32_t top, std::uint16_t rows, bool cached) {
    auto ctx = strata_cpu::RenderContext::new_with(W, rows, 0, strata_common::simd::detect());
    ctx.dispatcher->set_origin(0, top);
    ctx.transform = strata_common::curve::Affine::translate(0, -static_cast<double>(top));
    Handler h;
    h.width = W;
    h.height = rows;
    h.origin_y = top;
    ctx.paint = std::array<float, 4>{1, 0.5f, 0, 0.8f};
    const auto t = cached ? h.look(78, 0, moved(x, y)) : scache::Ticket{};
    if (t.outcome == Outcome::Found) {
        ctx.transform = strata_common::curve::Affine::identity();
        ctx.replay_strips(h.strips, h.alphas);
    } else {
        const auto marks = ctx.dispatcher->strip_marks();
        ctx.fill_path(star_at(x, y));
        if (t.outcome == Outcome::Record) {
            const auto made = ctx.dispatcher->strips_since(marks);
            scache::keep(t, made.strips, made.alphas, marks.alphas);
        }
    }
    std::vector<std::uint8_t> px(std::size_t{W} * rows * 4);
    ctx.rasterize(px, strata_cpu::ImageRegistry{});
    return Drawn{std::move(px), t.outcome};
}

}  // namespace moved

TEST_F(StripCache, StripsMovedByWholeTilesReplayAsAFreshDrawThere) {
    using namespace moved;
    struct Case {
        std::int32_t x, y;
        Outcome outcome;
    };
    // Whole tiles are 4 pixels; the star reaches 20.7 px around (30.4, 25.2).
    // Moved strips serve only where its coordinates keep their binary
    // exponents (here from 128 to 256, from 256 to 512 across).
    const Case cases[] = {
        {130, 130, Outcome::Plain},   // seen once
        {138, 134, Outcome::Record},  // seen again, elsewhere: kept
        {178, 162, Outcome::Found},   // moved by 10 x 7 tiles
        {142, 198, Outcome::Found},   // moved down, over the bottom edge
        {90, 130, Outcome::Record},   // across 128: drawn again, kept there
        {262, 130, Outcome::Record},  // from there across 128 and 256: drawn again, kept whole
        {278, 130, Outcome::Record},  // would be cut off at the right edge: drawn again, kept cut off
        {262, 134, Outcome::Record},  // kept cut off: drawn again here, kept whole
        {258, 138, Outcome::Found},   // moved by a tile each way
        {259, 138, Outcome::Plain},   // a pixel is within a tile: another item
    };
    for (const Case& c : cases) {
        const Drawn d = band(c.x, c.y, 0, H, true);
        scache::end_frame();
        EXPECT_EQ(d.outcome, c.outcome) << c.x << ", " << c.y;
        EXPECT_TRUE(d.px == band(c.x, c.y, 0, H, false).px) << c.x << ", " << c.y;
    }
}

// Bands of a picture share a shape's strips: each keeps the rows it drew, the
// rows of one frame add up, and a band replays the rows it holds.
TEST_F(StripCache, BandsShareTheRowsTheyDraw) {
    using namespace moved;
    struct Case {
        std::int32_t x, y;
        Outcome top, bottom;
    };
    const Case cases[] = {
        {150, 130, Outcome::Plain, Outcome::Plain},    // seen once, across the bands' edge
        {154, 134, Outcome::Record, Outcome::Record},  // seen again: each band's rows kept, together
        {158, 150, Outcome::Found, Outcome::Found},    // moved: each band takes its rows
        {150, 194, Outcome::Found, Outcome::Found},    // all in the bottom band
        {150, 130, Outcome::Found, Outcome::Found},    // back across the edge
    };
    for (const Case& c : cases) {
        const Drawn top = band(c.x, c.y, 0, H / 2, true);
        const Drawn bottom = band(c.x, c.y, H / 2, H / 2, true);
        scache::end_frame();
        EXPECT_EQ(top.outcome, c.top) << c.x << ", " << c.y;
        EXPECT_EQ(bottom.outcome, c.bottom) << c.x << ", " << c.y;
        EXPECT_TRUE(top.px == band(c.x, c.y, 0, H / 2, false).px) << c.x << ", " << c.y;
        EXPECT_TRUE(bottom.px == band(c.x, c.y, H / 2, H / 2, false).px) << c.x << ", " << c.y;
    }
}

}  // namespace

// ---- statistics line -------------------------------------------------------------

#include <mutex>
#include <string>

#include "base/log_filter.hpp"
#include "base/log_writer.hpp"
#include "platform/clock.hpp"

namespace {

class Lines : public pennon::log::Writer {
public:
    void write(const pennon::log::Record& r) override {
        std::lock_guard lock(mutex);
        lines.emplace_back(r.message);
    }
    std::vector<std::string> take() {
        pennon::log::flush();
        std::lock_guard lock(mutex);
        return std::exchange(lines, {});
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

TEST_F(StripCache, StatisticsLineAtMostEveryThirtySeconds) {
    const auto before = pennon::log::current_filter();
    pennon::log::set_filter(pennon::log::parse_filter("warn,pennon_render_software::strip_cache=debug").filter);
    pennon::log::flush();
    auto lines = std::make_shared<Lines>();
    pennon::log::add_writer(lines);
    pennon_platform::ManualClock clock;
    Handler h;
    h.look(1, 1);
    scache::end_frame();  // first line
    clock.advance(std::chrono::seconds(10));
    scache::end_frame();  // too soon
    clock.advance(std::chrono::seconds(20));
    scache::end_frame();  // 30 s after the first
    auto got = lines->take();
    // The budget line at start, and the let-go line when the system turns short (once).
    pennon::log::set_filter(pennon::log::parse_filter("warn,pennon_render_software::strip_cache=info").filter);
    scache::set_system_memory(4 * GIB);
    scache::set_short(true);
    scache::set_short(true);
    scache::set_short(false);
    auto info = lines->take();
    std::erase_if(info, [](const std::string& l) { return l.rfind("Shape strips kept across", 0) != 0; });
    pennon::log::remove_writer(lines);
    pennon::log::set_filter(before);
    EXPECT_EQ(info,
              (std::vector<std::string>{"Shape strips kept across frames: up to 24 MB",
                                        "Shape strips kept across frames let go of: the system is short of memory"}));
    std::erase_if(got, [](const std::string& l) { return l.rfind("Shape strips kept:", 0) != 0; });
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0],
              "Shape strips kept: 8704 KB held (0 KB of strips) of 64 MB, 1 draws in the maps of 1 shards, "
              "0.0% of 1 draws replayed since the last line");
    EXPECT_NE(got[1].find("0.0% of 0 draws"), std::string::npos) << got[1];
}

}  // namespace
