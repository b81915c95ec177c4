/*
 * Checks what surrounds a frame's drawing: the order bitmap caches are drawn in, the scaling of
 * recorded commands, and a backend's answers about whether and why to redraw. The first two tests
 * call free functions on hand-built lists and need the backend only for its textures. The others
 * submit small scenes to a 64 x 48 picture target and then query the backend. Those answers depend
 * on the frames submitted before, so the order of calls within each test matters, while a new
 * backend per test keeps them apart.
 */
#include "render/gpu/frame_queries.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/partial_redraw.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pennon_render_gpu::frame_queries_test {
namespace {

using namespace pennon_render;
using Backend = GpuRenderBackend<PictureTarget>;
namespace wgpu = pennon_webgpu;

constexpr std::uint32_t W = 64, H = 48;
constexpr swf::Color kClear{10, 20, 30, 255};

// Null when no descriptors open or creation fails, so each test asserts the pointer before using
// it.
std::unique_ptr<Backend> make_backend() {
    auto d = testing::open_descriptors();
    if (!d) return nullptr;
    auto made = Backend::create(d, PictureTarget(W, H, wgpu::TextureFormat::Rgba8Unorm), testing::fake_env({}));
    return made ? std::move(*made) : nullptr;
}

// Position goes in as twips, 20 to the pixel, and size as the matrix scale in pixels: x 4 and w 10
// give tx 80 and a 10. The cast drops fractions of a twip.
Matrix rect_at(double x, double y, double w, double h) {
    Matrix m;
    m.a = float(w);
    m.d = float(h);
    m.tx = swf::Twips{std::int32_t(x * 20)};
    m.ty = swf::Twips{std::int32_t(y * 20)};
    return m;
}

// Only the first rectangle moves with the shift. The second stays put, so two scenes differ in one
// command and a redraw can be partial.
CommandList scene(double shift = 0) {
    CommandList l;
    l.draw_rect({200, 0, 0, 255}, rect_at(4 + shift, 4, 10, 10));
    l.draw_rect({0, 200, 0, 255}, rect_at(30, 20, 12, 8));
    return l;
}

// The expected orders follow depth, with ties kept in input order. For {"", "A", "B", ""}, A and D
// draw no other cache (depth 0), B draws A (1) and C draws B (2), hence ADBC.
TEST(DrawingOrder, CachesDrawingOtherCachesComeAfterThemByDepth) {
    auto b = make_backend();
    ASSERT_TRUE(b);
    // Entries named by letters; each draws the textures of the letters listed.
    struct Case {
        std::vector<std::string> draws;  // per entry
        std::string expected;
    } cases[] = {
        {{"", "A", "B"}, "ABC"},      {{"", "", "A"}, "ABC"}, {{"", "A", "B", ""}, "ADBC"},
        {{"", "A", "", ""}, "ACDB"},  {{"A", "", ""}, "ABC"},  // draws its own texture: unchanged
        {{"", "C", "", "A"}, "ABCD"},                          // draws a later entry's texture: unchanged
        {{"", "", "", "C"}, "ABCD"},
    };
    for (const auto& c : cases) {
        std::vector<BitmapHandle> textures;
        // All textures exist before any entry is built, because an entry may draw one that belongs
        // to a later entry.
        for (std::size_t i = 0; i < c.draws.size(); ++i) textures.push_back(*b->create_empty_texture(4, 4));
        std::vector<BitmapCacheEntry> entries;
        for (std::size_t i = 0; i < c.draws.size(); ++i) {
            BitmapCacheEntry e;
            e.handle = textures[i];
            for (char letter : c.draws[i]) {
                // One drawn at the top, one inside a blend, one inside an alpha mask.
                CommandList inner;
                inner.render_bitmap(textures[letter - 'A'], {}, false, PixelSnapping::Auto, PixelRegion{0, 0, 4, 4});
                // The entry's index picks the nesting, so a dependency has to be found inside
                // blends and masks as well as at the top level.
                if (i % 3 == 0)
                    e.commands.render_bitmap(textures[letter - 'A'], {}, false, PixelSnapping::Auto,
                                             PixelRegion{0, 0, 4, 4});
                else if (i % 3 == 1)
                    e.commands.blend(std::move(inner), RenderBlendMode{BlendMode::Normal, nullptr}, {});
                else e.commands.render_alpha_mask(CommandList{}, std::move(inner));
            }
            entries.push_back(std::move(e));
        }
        std::string order;
        // The entries are moved away here, so the order is read back by matching each handle
        // against the textures.
        for (const auto& e : in_drawing_order(std::move(entries)))
            for (std::size_t i = 0; i < textures.size(); ++i)
                if (e.handle == textures[i]) order += char('A' + i);
        EXPECT_EQ(order, c.expected);
    }
}

TEST(ScaleCommands, TransformsAreScaledAndBitmapsSmoothed) {
    auto b = make_backend();
    ASSERT_TRUE(b);
    auto bitmap = *b->create_empty_texture(4, 4);
    Matrix identity;
    CommandList l;
    l.render_bitmap(bitmap, {}, false, PixelSnapping::Auto, PixelRegion{0, 0, 4, 4});
    CommandList nested;
    nested.draw_rect({1, 2, 3, 4}, rect_at(1, 2, 3, 4));
    l.blend(std::move(nested), RenderBlendMode{BlendMode::Multiply, nullptr},
            {swf::Twips{0x7FFFFFF}, swf::Twips{0x7FFFFFF}, swf::Twips{0x7FFFFFF}, swf::Twips{0x7FFFFFF}});
    // Even an identity scale turns smoothing on. The bounds must come through exactly: 0x7FFFFFF
    // needs 27 bits, more than a float's 24, so a round trip through float would change it.
    scale_commands(l, identity);
    EXPECT_TRUE(std::get<cmd::RenderBitmap>(l.commands()[0]).smoothing);
    EXPECT_EQ(std::get<cmd::Blend>(l.commands()[1]).bounds.x_min.get(), 0x7FFFFFF);

    Matrix half;
    half.a = 0.5f;
    half.d = 0.25f;
    half.tx = swf::Twips{7};
    CommandList m;
    m.draw_rect({1, 2, 3, 4}, rect_at(10, 20, 30, 40));
    CommandList inner;
    inner.draw_line({1, 2, 3, 4}, rect_at(10, 20, 30, 40));
    m.blend(std::move(inner), RenderBlendMode{BlendMode::Multiply, nullptr},
            {swf::Twips{0}, swf::Twips{400}, swf::Twips{0}, swf::Twips{800}});
    // The rectangle starts as a 30, d 40, tx 200, ty 400. Scaling gives 30 x 0.5 = 15, 40 x 0.25 =
    // 10, 200 x 0.5 + 7 = 107 and 400 x 0.25 = 100. The line nested in the blend is scaled too,
    // and the blend's x_max becomes 400 x 0.5 + 7 = 207.
    scale_commands(m, half);
    const auto& rect = std::get<cmd::DrawRect>(m.commands()[0]).matrix;
    EXPECT_EQ(rect.a, 15.0f);
    EXPECT_EQ(rect.d, 10.0f);
    EXPECT_EQ(rect.tx.get(), 7 + 100);
    EXPECT_EQ(rect.ty.get(), 100);
    const auto& blend = std::get<cmd::Blend>(m.commands()[1]);
    EXPECT_EQ(std::get<cmd::DrawLine>(blend.commands->commands()[0]).matrix.a, 15.0f);
    EXPECT_EQ(blend.bounds.x_min.get(), 7);
    EXPECT_EQ(blend.bounds.x_max.get(), 207);
    EXPECT_EQ(blend.bounds.y_max.get(), 200);
    // 0.5 x 20 stays in range; a product past 32 bits becomes the smallest integer before S.tx is added.
    Matrix far;
    // 3e9 times a tx of 1 is past 2147483647, so the expected result is -2147483648 + 7.
    far.a = 3e9f;
    far.tx = swf::Twips{7};
    CommandList f;
    Matrix at;
    at.tx = swf::Twips{1};
    f.draw_rect({1, 2, 3, 4}, at);
    scale_commands(f, far);
    EXPECT_EQ(std::get<cmd::DrawRect>(f.commands()[0]).matrix.tx.get(), std::int32_t(std::uint32_t(INT32_MIN) + 7));
}

TEST(FrameQueries, DrawsSameAsLast) {
    auto b = make_backend();
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->draws_same_as_last(scene()));  // nothing drawn yet
    b->submit_frame(kClear, scene(), {});
    EXPECT_TRUE(b->draws_same_as_last(scene()));
    EXPECT_FALSE(b->draws_same_as_last(scene(1)));
    // The shared commands are equal here, so a comparison that stopped at the shorter list would
    // wrongly answer true.
    CommandList longer = scene();
    longer.draw_rect({1, 1, 1, 255}, rect_at(0, 0, 1, 1));
    EXPECT_FALSE(b->draws_same_as_last(longer));
    // Switching partial redraw asks for a whole frame.
    b->set_partial_redraw(false);
    EXPECT_FALSE(b->draws_same_as_last(scene()));
}

TEST(FrameQueries, SkippedFramesAndRegions) {
    auto b = make_backend();
    ASSERT_TRUE(b);
    b->submit_frame(kClear, scene(), {});
    EXPECT_TRUE(b->redraw_regions().whole);
    // The first frame has nothing before it and is whole. This one moves a single rectangle by 2
    // pixels, which is what makes it partial.
    b->submit_frame(kClear, scene(2), {});
    auto last = b->last_redraw();
    EXPECT_EQ(last.kind, 2);
    EXPECT_EQ(last.width, W);
    EXPECT_EQ(last.height, H);
    EXPECT_EQ(b->redraw_regions().count, last.rects.size());
    ASSERT_FALSE(last.rects.empty());
    // A skip replaces the last redraw's kind and empties its rectangles, but the target's size is
    // still reported.
    b->note_skipped_frame();
    last = b->last_redraw();
    EXPECT_EQ(last.kind, 0);
    EXPECT_TRUE(last.rects.empty());
    EXPECT_EQ(last.width, W);
    auto stats = b->take_redraw_stats();
    EXPECT_EQ(stats.skipped_frames, 1u);
    EXPECT_EQ(stats.partly_frames, 1u);
    // Taking the stats also resets them, so a second take finds zeros.
    auto again = b->take_redraw_stats();
    EXPECT_EQ(again.skipped_frames + again.partly_frames + again.invalidated + again.unchanged_frames, 0u);
}

TEST(FrameQueries, SwitchingPartialRedrawDrawsTheNextFrameWholeWithItsReason) {
    auto b = make_backend();
    ASSERT_TRUE(b);
    // Gets the first, whole frame out of the way, so that draw_whole can be false below.
    b->submit_frame(kClear, scene(), {});
    b->set_partial_redraw(true);  // already on: nothing changes
    EXPECT_FALSE(b->draw_whole());
    b->set_partial_redraw(false);
    EXPECT_TRUE(b->draw_whole());
    EXPECT_TRUE(b->invalidations() & reason::kSetting);
    // Switching back on does not cancel the pending whole frame: the next submit is still whole
    // and counted under the setting.
    b->set_partial_redraw(true);
    // Drops the counts gathered so far, leaving only the next frame's in the stats checked below.
    b->take_redraw_stats();
    b->submit_frame(kClear, scene(), {});
    auto stats = b->take_redraw_stats();
    EXPECT_EQ(stats.reasons[9], 1u);  // "setting"
    EXPECT_EQ(b->last_redraw().kind, 1);
}

TEST(FrameQueries, UntrackedFramesAnswerFromTheKeptCommands) {
    auto b = make_backend();
    ASSERT_TRUE(b);
    double shift = 0;
    // 8 frames the planner draws whole pause tracking: the frames after keep their commands.
    auto moved = [&] {
        CommandList l;
        // Left edges wrap at 56: with shift 9 they are 9, 25, 41 and 57 - 56 = 1. The tall
        // rectangles cover much of the target and all move every frame.
        for (int i = 0; i < 4; ++i) l.draw_rect({200, 0, 0, 255}, rect_at(std::fmod(shift + i * 16, W - 8), 4, 14, 40));
        return l;
    };
    for (int i = 0; i < 10; ++i) {
        shift += 9;
        b->draws_same_as_last(moved());
        b->submit_frame(kClear, moved(), {});
    }
    // Proves that tracking is paused at this point. Without it, the two checks below could pass on
    // the tracked path and say nothing about kept commands.
    ASSERT_GT(b->skip_count(), 0u);
    EXPECT_TRUE(b->draws_same_as_last(moved()));
    shift += 1;
    EXPECT_FALSE(b->draws_same_as_last(moved()));
}

}  // namespace
}  // namespace pennon_render_gpu::frame_queries_test
