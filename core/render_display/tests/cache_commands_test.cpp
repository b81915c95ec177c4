// What the cache path decides, seen in the commands and texture requests a
// recording renderer gets: caches kept through moves and small turns, drawn
// again past the slack, clipped to the screen, refused past the SWF version's
// limits and for objects too large for any texture.
#include <gtest/gtest.h>

#include <cmath>

#include "core/display/bitmap_cache.hpp"
#include "core/display/ops.hpp"
#include "core/render_display/cache_sharing.hpp"
#include "core/render_display/library_caches.hpp"
#include "core/render_display/render_frame.hpp"
#include "core/render_display/render_object.hpp"
#include "core/timeline/tests/harness.hpp"
#include "memory/memory_ceiling.hpp"
#include "memory/player_registry.hpp"
#include "render/backend.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/logs/log_lines.hpp"

namespace cache_commands_test {

namespace {

namespace pr = pennon_render;
namespace rd = pennon_render_display;
using pennon_timeline::testing::TimelinePlayer;
using swfbuild::Matrix;

class Texture final : public pr::BitmapHandleImpl {
public:
    Texture(std::uint32_t w, std::uint32_t h) : width(w), height(h) {}
    std::uint32_t width, height;
};

// Records the textures asked for and each frame's commands and cache drawings.
class CacheRecorder final : public pr::NullRenderer {
public:
    CacheRecorder(std::uint32_t w, std::uint32_t h) : NullRenderer({w, h, 1.0}) {}
    std::optional<pr::CacheDrawing> cache_drawing() const override { return signature; }
    std::optional<pr::CacheDrawing> signature;
    bool is_offscreen_supported() const override { return true; }
    std::expected<pr::BitmapHandle, pr::Error> create_empty_texture(std::uint32_t w, std::uint32_t h) override {
        made.emplace_back(w, h);
        return std::make_shared<Texture>(w, h);
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> made;
    std::optional<pr::PixelDifference> differing_pixels(const pr::BitmapHandle& a, const pr::BitmapHandle& b,
                                                        pr::PixelRegion region) override {
        compared.push_back({a, b, region});
        return difference;
    }
    struct Compared {
        pr::BitmapHandle a, b;
        pr::PixelRegion region;
    };
    std::vector<Compared> compared;
    std::optional<pr::PixelDifference> difference;
    std::optional<std::uint64_t> texture_limit;
    std::optional<std::uint64_t> cache_texture_limit() const override { return texture_limit; }
};

struct Frame {
    pr::CommandList commands;
    std::vector<pr::BitmapCacheEntry> caches;
    // The bitmaps the frame draws, in order.
    std::vector<const pr::cmd::RenderBitmap*> bitmaps() const {
        std::vector<const pr::cmd::RenderBitmap*> out;
        for (const auto& c : commands.commands())
            if (const auto* b = std::get_if<pr::cmd::RenderBitmap>(&c)) out.push_back(b);
        return out;
    }
    std::size_t shapes() const {
        std::size_t n = 0;
        for (const auto& c : commands.commands()) n += std::holds_alternative<pr::cmd::RenderShape>(c);
        return n;
    }
};

struct CacheRun {
    CacheRun(const swfbuild::MovieBuilder& mb, std::uint32_t w, std::uint32_t h) : player(mb), renderer(w, h) {
        cache_frame.slots = &slots;
        cache_frame.sharing = &sharing;
    }
    Frame next() {
        player.tick();
        return draw();
    }
    // A picture at the render clock's `clock_ms`, without running a frame.
    Frame draw(std::uint32_t clock_ms = 0, bool second_started = false) {
        sharing.frame_start(++frame_number, true);
        Frame f;
        rd::FrameInput input;
        input.clock_ms = clock_ms;
        input.second_started = second_started;
        input.cache_frame = &cache_frame;
        input.cache_draws = &f.caches;
        player.run([&](pennon_core::UpdateContext& ctx) {
            f.commands = rd::build_frame(*pennon_display::stage_of(ctx), renderer, input);
        });
        return f;
    }
    // A picture drawn offscreen inside a context that clips to `clip` (device twips).
    Frame draw_clipped(const swf::Rectangle<swf::Twips>& clip) {
        sharing.frame_start(++frame_number, true);
        Frame f;
        cache_frame.frame = frame_number;
        player.run([&](pennon_core::UpdateContext& ctx) {
            rd::RenderContext rc(renderer);
            rc.is_offscreen = true;
            rc.clip_rect = clip;
            rc.cache_frame = &cache_frame;
            rd::render_base(*pennon_display::stage_of(ctx), rc, rd::kChildOptions);
            f.commands = std::move(rc.commands);
            f.caches = std::move(rc.cache_draws);
        });
        return f;
    }
    TimelinePlayer player;
    CacheRecorder renderer;
    rd::LibraryCaches slots;
    rd::SharedCaches sharing;
    rd::CacheFrame cache_frame;
    std::uint32_t frame_number = 0;
};

// A square shape of `w` x `h` twips from the origin.
void define_box(swfbuild::MovieBuilder& mb, std::uint16_t id, std::int32_t w, std::int32_t h) {
    swfbuild::ShapeBuilder s(3, id);
    s.bounds({0, w, 0, h});
    const auto f = s.fill(swfbuild::Fill::solid({200, 40, 40, 255}));
    s.move_to(0, 0).fill1(f);
    // Edges of at most 30000 twips: an edge's delta has at most 17 bits.
    auto edge = [&](std::int32_t dx, std::int32_t dy) {
        const std::int32_t n = (std::max(std::abs(dx), std::abs(dy)) + 29999) / 30000;
        for (std::int32_t i = 0; i < n; ++i)
            s.line_to(dx / n + (i == n - 1 ? dx % n : 0), dy / n + (i == n - 1 ? dy % n : 0));
    };
    edge(w, 0);
    edge(0, h);
    edge(-w, 0);
    edge(0, -h);
    mb.define_shape(s);
}

Matrix turned(double degrees, std::int32_t x, std::int32_t y) {
    const double r = degrees * M_PI / 180;
    Matrix m;
    m.a = static_cast<std::int32_t>(std::lround(std::cos(r) * 65536));
    m.b = static_cast<std::int32_t>(std::lround(std::sin(r) * 65536));
    m.c = -m.b;
    m.d = m.a;
    m.tx = x;
    m.ty = y;
    return m;
}

swfbuild::Place cached(std::uint16_t depth, std::uint16_t id, Matrix m) {
    swfbuild::Place p;
    p.version = 3;
    p.depth = depth;
    p.id = id;
    p.matrix = m;
    p.cache_as_bitmap = 1;
    return p;
}

swfbuild::Place moved(std::uint16_t depth, Matrix m) {
    swfbuild::Place p;
    p.version = 3;
    p.depth = depth;
    p.move = true;
    p.matrix = m;
    return p;
}

// One cached 100 x 100 px box at (100, 100) px, then the given placements, a frame each.
swfbuild::MovieBuilder box_movie(std::uint8_t version, const std::vector<Matrix>& later) {
    swfbuild::MovieBuilder mb(version);
    mb.stage(550, 400);
    define_box(mb, 1, 2000, 2000);
    mb.place(cached(1, 1, Matrix::translate(2000, 2000))).show_frame();
    for (const auto& m : later) mb.place(moved(1, m)).show_frame();
    return mb;
}

}  // namespace

TEST(CacheCommands, MovedCacheIsKeptAndDrawnAtItsNewPlace) {
    CacheRun run(box_movie(10, {Matrix::translate(2060, 2000), Matrix::translate(2060, 2000)}), 550, 400);
    const Frame first = run.next();
    ASSERT_EQ(first.caches.size(), 1u);
    EXPECT_EQ(first.shapes(), 0u) << "the box is drawn only into its texture";
    ASSERT_EQ(first.bitmaps().size(), 1u);
    const auto at = first.bitmaps()[0]->transform.matrix;
    // 101 x 101 px: one spare pixel for the sub-pixel placement.
    EXPECT_EQ(run.renderer.made, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{128, 128}}));
    EXPECT_EQ(first.bitmaps()[0]->region.x_max, 101u);

    const Frame second = run.next();
    EXPECT_TRUE(second.caches.empty()) << "moved by 3 px: kept";
    ASSERT_EQ(second.bitmaps().size(), 1u);
    const auto& now = second.bitmaps()[0]->transform.matrix;
    EXPECT_EQ(now.tx.get(), at.tx.get() + 60);
    EXPECT_EQ(now.ty.get(), at.ty.get());
    EXPECT_EQ(now.a, 1.0f);
    EXPECT_EQ(second.bitmaps()[0]->bitmap, first.bitmaps()[0]->bitmap);
    EXPECT_TRUE(run.next().caches.empty()) << "still: kept";
}

TEST(CacheCommands, SmallTurnKeptWithinTheSlackLargerOneDrawnAgain) {
    CacheRun run(box_movie(10, {turned(0.1, 2000, 2000), turned(0.1, 2000, 2000), turned(0.3, 2000, 2000)}), 550, 400);
    EXPECT_EQ(run.next().caches.size(), 1u);
    EXPECT_TRUE(run.next().caches.empty()) << "0.1 degree moves the far corner 0.17 px";
    EXPECT_TRUE(run.next().caches.empty());
    EXPECT_EQ(run.next().caches.size(), 1u) << "0.3 degree from the kept drawing: 0.35 px";
}

TEST(CacheCommands, TurnOfTwoTenthsOfADegreeIsDrawnAgain) {
    CacheRun run(box_movie(10, {turned(0.2, 2000, 2000)}), 550, 400);
    EXPECT_EQ(run.next().caches.size(), 1u);
    EXPECT_EQ(run.next().caches.size(), 1u);
}

// SWF 13: a still object far larger than the screen is cached only where it
// can be seen and a margin; one only a little larger than the screen whole.
TEST(CacheCommands, LargeObjectsAreClippedToTheScreenByTheQuarterRule) {
    struct Case {
        std::int32_t w, h;
        bool clipped;
    };
    for (const Case c : {Case{4000, 4000, true}, Case{900, 700, false}}) {
        swfbuild::MovieBuilder mb(13);
        mb.stage(800, 600);
        define_box(mb, 1, c.w * 20, c.h * 20);
        mb.place(cached(1, 1, Matrix::translate(0, 0))).show_frame();
        CacheRun run(mb, 800, 600);
        const Frame f = run.next();
        ASSERT_EQ(f.caches.size(), 1u) << c.w;
        ASSERT_EQ(f.bitmaps().size(), 1u);
        const auto& region = f.bitmaps()[0]->region;
        if (c.clipped) {
            // The viewport and 10% around it, cut to the object (which starts at the origin).
            EXPECT_EQ(region.x_max, 881u);
            EXPECT_EQ(region.y_max, 661u);
        } else {
            EXPECT_EQ(region.x_max, static_cast<std::uint32_t>(c.w + 1));
            EXPECT_EQ(region.y_max, static_cast<std::uint32_t>(c.h + 1));
        }
    }
}

// Inside a context that clips (offscreen, SWF 13): the clip grown by a tenth
// of its size is kept, unless that leaves 80 % of the object or more.
TEST(CacheCommands, AContextClipKeepsWhatTheClipAndItsMarginShow) {
    auto px = [](std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1) {
        return swf::Rectangle<swf::Twips>{swf::Twips{x0 * 20}, swf::Twips{x1 * 20}, swf::Twips{y0 * 20},
                                          swf::Twips{y1 * 20}};
    };
    struct Case {
        const char* name;
        swf::Rectangle<swf::Twips> clip;
        std::uint32_t width, height;
    };
    const Case cases[] = {
        {"800 x 600 at the origin", px(0, 800, 0, 600), 881, 661},
        {"800 x 600 inside", px(1000, 1800, 2000, 2600), 961, 721},
        {"most of the object", px(0, 3800, 0, 3800), 4001, 4001},
    };
    for (const auto& c : cases) {
        swfbuild::MovieBuilder mb(13);
        mb.stage(800, 600);
        define_box(mb, 1, 4000 * 20, 4000 * 20);
        mb.place(cached(1, 1, Matrix::translate(0, 0))).show_frame();
        CacheRun run(mb, 800, 600);
        run.player.tick();
        const Frame f = run.draw_clipped(c.clip);
        ASSERT_EQ(f.bitmaps().size(), 1u) << c.name;
        const auto& region = f.bitmaps()[0]->region;
        EXPECT_EQ(region.x_max - region.x_min, c.width) << c.name;
        EXPECT_EQ(region.y_max - region.y_min, c.height) << c.name;
    }
}

// Below SWF 13 a filtered cache inside a clipping context is clipped (by the
// old window rules) only when it is larger than the renderer's texture limit.
TEST(CacheCommands, AContextClipOfOldVersionsTakesTheTextureLimit) {
    for (const std::optional<std::uint64_t> limit :
         {std::optional<std::uint64_t>{2048}, std::optional<std::uint64_t>{}}) {
        swfbuild::MovieBuilder mb(10);
        mb.stage(800, 600);
        define_box(mb, 1, 4000 * 20, 4000 * 20);
        mb.place(cached(1, 1, Matrix::translate(0, 0))).show_frame();
        CacheRun run(mb, 800, 600);
        run.renderer.texture_limit = limit;
        run.player.tick();
        run.player.run([&](pennon_core::UpdateContext&) {
            const auto clip = pennon_display::container_of(run.player.root())->render_list_ref()[0];
            swf::types::BlurFilter b;
            b.blur_x = b.blur_y = swf::Fixed16{4 << 16};
            b.flags.bits = 1 << 3;
            clip.base_mut().filters = {pr::Filter{b}};
        });
        const swf::Rectangle<swf::Twips> view{swf::Twips{0}, swf::Twips{16000}, swf::Twips{0}, swf::Twips{12000}};
        const Frame f = run.draw_clipped(view);
        ASSERT_EQ(f.bitmaps().size(), 1u);
        const auto& region = f.bitmaps()[0]->region;
        if (limit) {
            EXPECT_LT(region.x_max - region.x_min, 1200u) << "a window of about 1024 px";
            EXPECT_LT(region.y_max - region.y_min, 1200u);
        } else {
            EXPECT_GT(region.x_max - region.x_min, 4000u) << "whole";
        }
    }
}

// A cache whose own texture can't be made is drawn through a texture of the
// frame, counted at once in its player's figure of frame textures.
class FrameTextureRecorder final : public pr::NullRenderer {
public:
    FrameTextureRecorder() : NullRenderer({550, 400, 1.0}) {}
    bool is_offscreen_supported() const override { return true; }
    std::expected<pr::BitmapHandle, pr::Error> create_empty_texture(std::uint32_t, std::uint32_t) override {
        return std::unexpected(pr::Error::of(pr::ErrorKind::Unimplemented, "no cache textures"));
    }
    std::expected<pr::BitmapHandle, pr::Error> create_frame_texture(std::uint32_t w, std::uint32_t h) override {
        made.emplace_back(w, h);
        return std::make_shared<Texture>(w, h);
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> made;
};

TEST(CacheCommands, AFrameTextureCountsInItsPlayersFigureAndMarksTheThread) {
    namespace mt = pennon_memory::memory_transient;
    swfbuild::MovieBuilder mb(13);
    mb.stage(550, 400);
    define_box(mb, 1, 2000, 2000);
    auto place = cached(1, 1, Matrix::translate(2000, 2000));
    mb.place(place).show_frame();
    TimelinePlayer player(mb);
    player.tick();
    FrameTextureRecorder renderer;
    rd::LibraryCaches slots;
    rd::CacheFrame frame;
    frame.slots = &slots;
    const std::uint64_t number = mt::register_player();
    frame.player_number = number;
    // A filter keeps the cache from being drawn in place.
    player.run([&](pennon_core::UpdateContext&) {
        const auto clip = pennon_display::container_of(player.root())->render_list_ref()[0];
        swf::types::BlurFilter b;
        b.blur_x = b.blur_y = swf::Fixed16{4 << 16};
        b.flags.bits = 1 << 3;
        clip.base_mut().filters = {pr::Filter{b}};
    });
    mt::clear_drawn();
    const std::uint64_t before = mt::transient();
    std::vector<pr::BitmapCacheEntry> caches;
    rd::FrameInput input;
    input.cache_frame = &frame;
    input.cache_draws = &caches;
    player.run([&](pennon_core::UpdateContext& ctx) {
        (void)rd::build_frame(*pennon_display::stage_of(ctx), renderer, input);
    });
    ASSERT_EQ(renderer.made.size(), 1u);
    ASSERT_EQ(caches.size(), 1u);
    const auto [w, h] = renderer.made[0];
    EXPECT_EQ(mt::transient(), before + std::uint64_t{w} * h * 4);
    EXPECT_TRUE(mt::drawn());
    // The player's next render: the figure is the picture before's until it rolls again.
    mt::roll_transient(number);
    EXPECT_EQ(mt::transient(), before + std::uint64_t{w} * h * 4);
    mt::roll_transient(number);
    EXPECT_EQ(mt::transient(), before);
    mt::unregister_player(number);
    mt::clear_drawn();
}

// Caches refused under the ceiling with no room for a frame texture are drawn
// directly, each met once: their content is not recorded first (nested, every
// level walked its subtree twice, and the box was met once per level).
class NoRoomRecorder final : public pr::NullRenderer {
public:
    NoRoomRecorder() : NullRenderer({550, 400, 1.0}) {}
    bool is_offscreen_supported() const override { return true; }
    std::uint64_t cache_texture_cost(std::uint32_t, std::uint32_t) const override { return std::uint64_t{1} << 50; }
    // Asked once each time the cache path measures a cached object.
    std::pair<bool, float> memory_saving() const override {
        ++measured;
        return {false, 1.0f};
    }
    mutable std::uint32_t measured = 0;
};

TEST(CacheCommands, RefusedNestedCachesWithNoRoomAreWalkedOnceEach) {
    namespace mc = pennon_memory::memory_ceiling;
    constexpr std::uint16_t kDepth = 8;
    swfbuild::MovieBuilder mb(10);
    mb.stage(550, 400);
    define_box(mb, 1, 1000, 1000);
    // Sprite 10 holds the box, each next sprite the one before; all cached, the box too.
    for (std::uint16_t i = 0; i < kDepth; ++i) {
        swfbuild::TagStream inner;
        inner.place(cached(1, i == 0 ? 1 : 9 + i, Matrix::translate(100, 100))).show_frame().end();
        mb.define_sprite(10 + i, inner);
    }
    mb.place(cached(1, 9 + kDepth, Matrix::translate(2000, 2000))).show_frame();
    TimelinePlayer player(mb);
    player.tick();
    const std::uint64_t limit = mc::limit();
    mc::set_limit(std::uint64_t{4} << 30);
    NoRoomRecorder renderer;
    rd::LibraryCaches slots;
    rd::CacheFrame frame;
    frame.slots = &slots;
    frame.caches_refused = true;
    std::vector<pr::BitmapCacheEntry> caches;
    rd::FrameInput input;
    input.cache_frame = &frame;
    input.cache_draws = &caches;
    pr::CommandList commands;
    player.run([&](pennon_core::UpdateContext& ctx) {
        commands = rd::build_frame(*pennon_display::stage_of(ctx), renderer, input);
    });
    mc::set_limit(limit);
    EXPECT_EQ(renderer.measured, kDepth + 1u)
        << "each cache (the box's too) met once, not again for every level holding it";
    EXPECT_TRUE(caches.empty());
    ASSERT_EQ(commands.commands().size(), 1u) << "the box, drawn directly";
    const auto* shape = std::get_if<pr::cmd::RenderShape>(&commands.commands()[0]);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->transform.matrix.tx.get(), 2000 + 100 * kDepth);
}

TEST(CacheCommands, OldVersionsLimitTheCacheSize) {
    for (const std::uint8_t version : {9, 10}) {
        swfbuild::MovieBuilder mb(version);
        mb.stage(800, 600);
        define_box(mb, 1, 3000 * 20, 100 * 20);
        mb.place(cached(1, 1, Matrix::translate(0, 0))).show_frame();
        CacheRun run(mb, 800, 600);
        const Frame f = run.next();
        if (version == 9) {
            EXPECT_TRUE(f.caches.empty()) << "3001 px is past SWF 9's 2880";
            EXPECT_EQ(f.shapes(), 1u) << "drawn directly";
        } else {
            EXPECT_EQ(f.caches.size(), 1u);
            EXPECT_EQ(f.shapes(), 0u);
        }
    }
}

TEST(CacheCommands, IncrediblyLargeObjectIsDrawnDirectlyAndWarnedOfOnce) {
    swfbuild::MovieBuilder mb(10);
    mb.stage(800, 600);
    define_box(mb, 1, 70000 * 20, 100 * 20);
    swfbuild::Place p = cached(1, 1, Matrix::translate(0, 0));
    p.name = "wide";
    mb.place(p).show_frame();
    mb.place(moved(1, Matrix::translate(20, 0))).show_frame();
    mb.place(moved(1, Matrix::translate(40, 0))).show_frame();
    pennon::testing::LogLines log("pennon_core::display_object");
    CacheRun run(mb, 800, 600);
    for (int i = 0; i < 3; ++i) {
        const Frame f = run.next();
        EXPECT_TRUE(f.caches.empty());
        EXPECT_EQ(f.shapes(), 1u);
    }
    EXPECT_EQ(
        log.starting("Skipping cacheAsBitmap for incredibly large object"),
        (std::vector<std::string>{"Skipping cacheAsBitmap for incredibly large object Some(\"wide\") (70001 x 101)"}));
}

// A cached clip holding a cached child: the child's texture is drawn first,
// and the parent's texture draws it.
TEST(CacheCommands, NestedCacheIsDrawnBeforeTheCacheHoldingIt) {
    swfbuild::MovieBuilder mb(10);
    mb.stage(550, 400);
    define_box(mb, 1, 1000, 1000);
    swfbuild::TagStream inner;
    inner.place(cached(1, 1, Matrix::translate(200, 200))).show_frame().end();
    mb.define_sprite(10, inner);
    mb.place(cached(1, 10, Matrix::translate(2000, 2000))).show_frame();
    mb.place(moved(1, Matrix::translate(2100, 2000))).show_frame();
    CacheRun run(mb, 550, 400);
    const Frame f = run.next();
    ASSERT_EQ(f.caches.size(), 2u);
    const auto& outer = f.caches[1];
    ASSERT_EQ(outer.commands.commands().size(), 1u);
    const auto* b = std::get_if<pr::cmd::RenderBitmap>(&outer.commands.commands()[0]);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->bitmap, f.caches[0].handle);
    EXPECT_TRUE(run.next().caches.empty()) << "the parent moved: both kept";
}

// A clipped cache moved by whole pixels keeps its texture's pixels, shifted,
// and draws only the band the move exposed.
TEST(CacheCommands, ClippedCacheMovedSidewaysScrolls) {
    swfbuild::MovieBuilder mb(13);
    mb.stage(800, 600);
    define_box(mb, 1, 4000 * 20, 4000 * 20);
    mb.place(cached(1, 1, Matrix::translate(-20000, -20000))).show_frame();
    mb.place(moved(1, Matrix::translate(-19900, -20000))).show_frame();
    mb.place(moved(1, Matrix::translate(-19900, -20000))).show_frame();
    pennon::testing::LogLines log("cache_redraw", pennon::testing::LogLines::AllLevels);
    CacheRun run(mb, 800, 600);
    const Frame first = run.next();
    ASSERT_EQ(first.caches.size(), 1u);
    run.renderer.made.clear();
    const Frame second = run.next();
    ASSERT_EQ(second.caches.size(), 2u) << "the exposed strip, then the scrolled texture";
    // The strip: 5 px wide and 2 px more into the kept part, the cache's height.
    ASSERT_EQ(run.renderer.made.size(), 2u);
    EXPECT_EQ(run.renderer.made[1], (std::pair<std::uint32_t, std::uint32_t>{7, 721}));
    const auto& scrolled = second.caches[1].commands.commands();
    ASSERT_EQ(scrolled.size(), 2u);
    const auto* shifted = std::get_if<pr::cmd::RenderBitmap>(&scrolled[0]);
    ASSERT_NE(shifted, nullptr);
    EXPECT_EQ(shifted->bitmap, first.caches[0].handle);
    EXPECT_EQ(shifted->transform.matrix.tx.get(), 100);
    EXPECT_EQ(log.starting("Cache drawn again (clip): None 961x721 px").size(), 1u);
    EXPECT_EQ(log.starting("Cache scrolled by (5, 0) px: 961x721 px, kept 689276 px, 1 strips of 5047 px").size(), 1u)
        << (log.starting("Cache scrolled").empty() ? std::string() : log.starting("Cache scrolled")[0]);
    EXPECT_TRUE(run.next().caches.empty()) << "still again: kept";
}

// Equal clips on a renderer that says how it draws caches share one texture;
// a different background colour, or a renderer that says nothing, draws one each.
TEST(CacheCommands, EqualCachesShareOneTexture) {
    struct Case {
        bool signature;
        std::optional<swfbuild::Rgba> second_background;
        std::size_t textures;
    };
    const Case cases[] = {
        {true, std::nullopt, 1},
        {false, std::nullopt, 2},
        {true, swfbuild::Rgba{250, 255, 255, 255}, 2},
    };
    for (const auto& c : cases) {
        // Opaque backgrounds are read from SWF 11 on.
        swfbuild::MovieBuilder mb(11);
        mb.stage(550, 400);
        define_box(mb, 1, 1000, 1000);
        auto first = cached(1, 1, Matrix::translate(1000, 1000));
        auto second = cached(2, 1, Matrix::translate(4000, 1000));
        if (c.second_background) {
            first.background = swfbuild::Rgba{255, 255, 255, 255};
            second.background = c.second_background;
        }
        mb.place(first).place(second).show_frame().show_frame();
        CacheRun run(mb, 550, 400);
        if (c.signature) run.renderer.signature = pr::CacheDrawing{};
        const Frame f = run.next();
        EXPECT_EQ(run.renderer.made.size(), c.textures);
        EXPECT_EQ(f.caches.size(), c.textures);
        ASSERT_EQ(f.bitmaps().size(), 2u);
        EXPECT_EQ(f.bitmaps()[0]->bitmap == f.bitmaps()[1]->bitmap, c.textures == 1);
        EXPECT_EQ(f.bitmaps()[1]->transform.matrix.tx.get() - f.bitmaps()[0]->transform.matrix.tx.get(), 3000);
        const Frame again = run.next();
        EXPECT_TRUE(again.caches.empty()) << "both kept";
        ASSERT_EQ(again.bitmaps().size(), 2u);
        EXPECT_EQ(again.bitmaps()[0]->bitmap == again.bitmaps()[1]->bitmap, c.textures == 1);
    }
}

// With verification on, an adoption also draws the object on its own into a
// texture of the shared one's size; after the frame each pair is compared and
// a difference logged. A renderer that can't compare counts nothing.
TEST(CacheCommands, AdoptedCachesAreVerifiedAgainstTheirOwnDrawing) {
    struct Case {
        std::optional<pr::PixelDifference> difference;
        std::uint64_t compared, differing;
        const char* line;
    };
    const Case cases[] = {
        {pr::PixelDifference{0, 0}, 1, 0, nullptr},
        {pr::PixelDifference{12, 40}, 1, 1,
         "A shared bitmap cache differs from the cache drawn on its own (51x51): 12 pixels, by up to 40"},
        {std::nullopt, 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        pennon::testing::LogLines log("pennon_core::display_object");
        swfbuild::MovieBuilder mb(10);
        mb.stage(550, 400);
        define_box(mb, 1, 1000, 1000);
        mb.place(cached(1, 1, Matrix::translate(1000, 1000)))
            .place(cached(2, 1, Matrix::translate(4000, 1000)))
            .show_frame()
            .show_frame();
        CacheRun run(mb, 550, 400);
        run.renderer.signature = pr::CacheDrawing{};
        run.renderer.difference = c.difference;
        run.sharing.verify = true;
        const Frame f = run.next();
        ASSERT_EQ(run.renderer.made.size(), 2u) << "the shared texture and the second clip's own";
        EXPECT_EQ(run.renderer.made[1], run.renderer.made[0]) << "of the shared texture's size";
        ASSERT_EQ(f.caches.size(), 2u);
        ASSERT_EQ(f.bitmaps().size(), 2u);
        EXPECT_EQ(f.bitmaps()[0]->bitmap, f.bitmaps()[1]->bitmap) << "both draw the shared texture";
        EXPECT_EQ(f.caches[1].handle, run.sharing.verify_pairs.at(0).own);
        EXPECT_EQ(f.caches[1].commands.commands().size(), f.caches[0].commands.commands().size());

        run.sharing.compare_verify_pairs(run.renderer);
        ASSERT_EQ(run.renderer.compared.size(), 1u);
        EXPECT_EQ(run.renderer.compared[0].a, f.bitmaps()[0]->bitmap);
        EXPECT_EQ(run.renderer.compared[0].b, f.caches[1].handle);
        EXPECT_EQ(run.renderer.compared[0].region.width(), 51u) << "the drawn size";
        EXPECT_EQ(run.renderer.compared[0].region.height(), 51u);
        EXPECT_TRUE(run.sharing.verify_pairs.empty()) << "taken";
        EXPECT_EQ(run.sharing.compared, c.compared);
        EXPECT_EQ(run.sharing.differing, c.differing);
        EXPECT_EQ(log.starting("A shared bitmap cache differs").size(), c.line ? 1u : 0u);
        if (c.line) {
            EXPECT_EQ(log.starting(c.line).size(), 1u);
        }

        // Kept next frame: nothing is adopted again, so nothing is verified.
        EXPECT_TRUE(run.next().caches.empty());
        EXPECT_TRUE(run.sharing.verify_pairs.empty());
    }
}

// A kept cache whose recording drew hairlines is drawn again once for them when
// its scale has held and a new second starts; not again until a full redraw.
// The redraws of a frame stop before their pixels reach 2000001 (the first is
// always drawn).
TEST(CacheCommands, HairlinesAreRedrawnOnceAtAHeldScaleWithinTheFrameBudget) {
    pennon::testing::LogLines log(std::vector<std::string>{"pennon_core::display_object", "cache_redraw"},
                                  pennon::testing::LogLines::AllLevels);
    swfbuild::MovieBuilder mb(10);
    mb.stage(3000, 1000);
    define_box(mb, 1, 19800, 19800);  // 990 px: three caches of about 982,000 px
    for (std::uint16_t i = 0; i < 3; ++i) mb.place(cached(i + 1, 1, Matrix::translate(20000 * i, 0)));
    mb.show_frame();
    CacheRun run(mb, 3000, 1000);
    run.next();
    std::vector<pennon_display::BitmapCache*> caches;
    run.player.run([&](pennon_core::UpdateContext& ctx) {
        const auto root = pennon_display::container_of(*pennon_display::stage_of(ctx))->render_list_ref()[0];
        for (const auto& child : pennon_display::container_of(root)->render_list_ref())
            caches.push_back(child.base_mut().bitmap_cache.get());
    });
    ASSERT_EQ(caches.size(), 3u);
    const std::uint64_t pixels = std::uint64_t{caches[0]->width} * caches[0]->height;
    ASSERT_LT(2 * pixels, 2000001u);
    ASSERT_GE(3 * pixels, 2000001u);
    for (auto* c : caches) c->drew_hairlines = true;

    EXPECT_TRUE(run.draw(1000, true).caches.empty()) << "the scale is new to the hold";
    EXPECT_TRUE(run.draw(1200, false).caches.empty()) << "held, but no new second";
    EXPECT_EQ(run.draw(2000, true).caches.size(), 2u) << "two fit in the frame's budget";
    EXPECT_TRUE(caches[0]->hairlines_redrawn && caches[1]->hairlines_redrawn);
    EXPECT_FALSE(caches[2]->hairlines_redrawn);
    EXPECT_EQ(log.starting("Caches: a cached object kept at a new scale was drawn again once").size(), 1u);
    EXPECT_EQ(log.starting("Cache of None (").size(), 2u);

    // The third gets its turn in the next second; the first two are not drawn again for it.
    for (auto* c : caches) c->drew_hairlines = true;
    EXPECT_EQ(run.draw(3000, true).caches.size(), 1u);
    EXPECT_TRUE(caches[2]->hairlines_redrawn);
    EXPECT_TRUE(run.draw(4000, true).caches.empty());
    EXPECT_EQ(log.starting("Caches: a cached object").size(), 1u) << "said once a run";
}

TEST(CacheCommands, DrawsSameUncached) {
    swfbuild::MovieBuilder mb(10);
    mb.stage(550, 400);
    define_box(mb, 1, 1000, 1000);
    swfbuild::TagStream inner;
    auto multiply = cached(1, 1, Matrix{});
    multiply.blend_mode = 3;
    inner.place(multiply).show_frame().end();
    mb.define_sprite(10, inner);
    swfbuild::TagStream outer;
    outer.place(cached(1, 10, Matrix{})).show_frame().end();
    mb.define_sprite(11, outer);
    swfbuild::TagStream plain;
    plain.place(cached(1, 1, Matrix{})).show_frame().end();
    mb.define_sprite(12, plain);
    mb.place(cached(1, 11, Matrix{})).place(cached(2, 12, Matrix{})).show_frame();
    CacheRun run(mb, 550, 400);
    run.next();
    run.player.run([&](pennon_core::UpdateContext& ctx) {
        const auto root = pennon_display::container_of(*pennon_display::stage_of(ctx))->render_list_ref()[0];
        const auto& children = pennon_display::container_of(root)->render_list_ref();
        swf::ColorTransform identity, half_alpha, half_red;
        half_alpha.a_multiply = swf::Fixed8{128};
        half_red.r_multiply = swf::Fixed8{128};
        EXPECT_FALSE(rd::draws_same_uncached(children[0], identity)) << "a grandchild multiplies";
        EXPECT_TRUE(rd::draws_same_uncached(children[1], identity));
        EXPECT_TRUE(rd::draws_same_uncached(children[1], half_red));
        EXPECT_FALSE(rd::draws_same_uncached(children[1], half_alpha));
    });
}

}  // namespace cache_commands_test
