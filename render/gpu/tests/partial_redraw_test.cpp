/*
 * Drives a backend that redraws frames partly beside one whose PENNON_PARTIAL_REDRAW is "0", and
 * requires the two targets to hold the same bytes. Scene supplies the command lists, and
 * read_target copies a target back through a pooled readback buffer. The frame tests depend on
 * order: a frame is judged against the picture and record left by the one before, and
 * take_redraw_stats starts the counters afresh. In last_regions_kind, 0 stands for an unchanged
 * frame, 1 for one drawn whole and 2 for one drawn partly. Two tests go below the backend, to
 * setup_invalidations and to a Surface with scissors.
 */
#include "render/gpu/partial_redraw.hpp"
#include "render/gpu/active_frame.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/frame/surface.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/readback.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"

#include <gtest/gtest.h>

namespace pennon_render_gpu::partial_redraw_test {
namespace {

using namespace pennon_render;
using Backend = GpuRenderBackend<PictureTarget>;
namespace wgpu = pennon_webgpu;

constexpr std::uint32_t W = 192, H = 128;
constexpr swf::Color kClear{20, 30, 40, 255};

// Null stands both for no usable device and for a backend that could not be created, so assert on
// the result before using it. `env` replaces the environment the backend reads its switches from.
std::unique_ptr<Backend> make_backend(std::map<std::string, std::string> env = {}) {
    auto d = testing::open_descriptors();
    if (!d) return nullptr;
    auto made = Backend::create(d, PictureTarget(W, H, wgpu::TextureFormat::Rgba8Unorm), testing::fake_env(env));
    return made ? std::move(*made) : nullptr;
}

// Reads a whole W x H texture: the target's x1 and y1 span it, submit_for_target issues the copy
// into the pooled buffer, and capture_image takes the index of that submission. The result is
// tightly packed RGBA, W * H * 4 bytes.
std::vector<std::uint8_t> read_texture(Backend& b, const wgpu::Texture& texture) {
    auto& d = *b.descriptors();
    auto pool = ReadbackPool::create();
    TextureTarget t;
    t.texture = texture;
    t.size = {W, H, 1};
    t.x1 = W;
    t.y1 = H;
    auto dims = BufferDimensions::make(W, H, 4);
    t.readback = pool->take(d, dims);
    auto index = b.active_frame().submit_for_target(d, t);
    std::vector<std::uint8_t> out;
    auto& pooled = std::get<std::unique_ptr<PooledReadback>>(t.readback);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // stand in a function returning a vector. A failed capture is still recorded as a failure even
    // if the caller then compares two empty vectors.
    EXPECT_TRUE(utils::capture_image(d, pooled->item().buffer, dims.padded_bytes_per_row, index,
                                     [&](std::span<const std::uint8_t> bytes, std::uint32_t row) {
                                         // `row` is the padded stride of the buffer, so rows start
                                         // at y * row while only W * 4 bytes of them are picture.
                                         for (std::uint32_t y = 0; y < H; ++y)
                                             out.insert(out.end(), bytes.begin() + y * row,
                                                        bytes.begin() + y * row + W * 4);
                                     }));
    return out;
}

std::vector<std::uint8_t> read_target(Backend& b) {
    return read_texture(b, b.target_mut().get_next_texture(*b.descriptors()));
}

// Rectangles scattered over the picture, some moving each frame.
struct Scene {
    // Position and size are in pixels; commands() turns them into twips, 20 to the pixel.
    struct Fill {
        swf::Color color;
        double x, y, w, h;
    };
    std::vector<Fill> fills;
    // A fixed seed gives the same scene and the same moves on each run, so a failing frame number
    // can be reproduced.
    std::uint32_t seed = 12345;
    // Unsigned arithmetic wraps modulo 2^32, which this generator depends on.
    std::uint32_t next() { return seed = seed * 1664525u + 1013904223u; }
    // The upper 24 bits divided by 2^24 give a value from 0 up to but not including 1.
    double unit() { return (next() >> 8) / double(1u << 24); }

    // Fills 0, 3, 6 and so on get alpha 140, so drawing one twice over a kept picture would change
    // its colour. The braces matter too: initialisers in them are evaluated left to right, which
    // fixes the order of the calls to next().
    explicit Scene(int n) {
        for (int i = 0; i < n; ++i)
            fills.push_back({{std::uint8_t(next() >> 24), std::uint8_t(next() >> 24), std::uint8_t(next() >> 24),
                              std::uint8_t(i % 3 == 0 ? 140 : 255)},
                             unit() * W,
                             unit() * H,
                             2 + unit() * 24,
                             2 + unit() * 18});
    }
    // One random value decides whether a fill moves, and only a mover takes two more, for a shift
    // of -5 to 5 pixels across and -4 to 4 down. Nothing holds fills inside the picture, so they
    // may drift over its edges.
    void move(double fraction) {
        for (auto& f : fills)
            if (unit() < fraction) {
                f.x += unit() * 10 - 5;
                f.y += unit() * 8 - 4;
            }
    }
    // Every 75th fill starts a blend group of four, the modes in turn (trivial and complex).
    CommandList commands() const {
        // The mode is picked by (i / 75) % 6. With 300 fills, groups start at 0, 75, 150 and 225
        // and take the first four modes.
        static constexpr BlendMode kModes[] = {BlendMode::Difference, BlendMode::Multiply, BlendMode::Screen,
                                               BlendMode::Lighten,    BlendMode::Overlay,  BlendMode::Add};
        CommandList l;
        for (std::size_t i = 0; i < fills.size();) {
            // Near the end a group shrinks to the fills that are left. If only one is left, n is 1
            // and it is drawn directly, without a blend.
            const std::size_t n = i % 75 == 0 ? std::min<std::size_t>(4, fills.size() - i) : 1;
            CommandList group;
            // The bounds start inside out, so the first fill of the group sets all four.
            std::int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
            for (std::size_t k = i; k < i + n; ++k) {
                const auto& f = fills[k];
                Matrix m;
                m.a = float(f.w);
                m.d = float(f.h);
                m.tx = swf::Twips{std::int32_t(f.x * 20)};
                m.ty = swf::Twips{std::int32_t(f.y * 20)};
                x0 = std::min(x0, m.tx.get());
                y0 = std::min(y0, m.ty.get());
                // The extra twip makes up for the fraction cut off by the conversion: a width of
                // 10.07 pixels is 201.4 twips, cut to 201, and 202 covers it.
                x1 = std::max(x1, m.tx.get() + std::int32_t(f.w * 20) + 1);
                y1 = std::max(y1, m.ty.get() + std::int32_t(f.h * 20) + 1);
                (n > 1 ? group : l).draw_rect(f.color, m);
            }
            // The bounds are passed as both x values and then both y values, not corner by corner.
            if (n > 1)
                l.blend(std::move(group), RenderBlendMode{kModes[(i / 75) % 6], nullptr},
                        {swf::Twips{x0}, swf::Twips{x1}, swf::Twips{y0}, swf::Twips{y1}});
            i += n;
        }
        return l;
    }
};

// Bits already pending keep new reasons out: with kSize pending and no last key the result is 0
// rather than kFirst. Resizing likewise takes the place of kFirst. With nothing pending, the two
// keys are compared, and a clear colour differing by one step of alpha is enough.
TEST(SetupInvalidations, ReasonsOfAWholeRedraw) {
    const FrameKey key{wgpu::TextureFormat::Rgba8Unorm, {1, 2, 3, 255}, W, H, W, H, 1, 1, 7};
    auto with = [&](auto change) {
        FrameKey k = key;
        change(k);
        return k;
    };
    const FrameKey alpha = with([](FrameKey& k) { k.clear[3] = 254; });
    const FrameKey samples = with([](FrameKey& k) { k.sample_count = 4; });
    const FrameKey target = with([](FrameKey& k) { k.target = 8; });
    // Case only points at the keys, so they are named locals that outlive the table.
    struct Case {
        std::uint16_t pending;
        bool resizing;
        const FrameKey* last;
        const FrameKey& now;
        std::uint16_t expected;
    } cases[] = {
        {0, false, nullptr, key, reason::kFirst},
        {reason::kSize, false, nullptr, key, 0},
        {0, true, nullptr, key, reason::kResizing},
        {0, false, &key, alpha, reason::kClear},
        {0, false, &key, samples, reason::kKey},
        {0, false, &key, target, reason::kTarget},
        {reason::kQuality, false, &key, samples, 0},  // pending bits alone: the caller keeps them
        {0, false, &key, key, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(setup_invalidations(c.pending, c.resizing, c.last, c.now), c.expected) << c.expected;
}

// draw_rect paints a unit square, so the scale holds the size in pixels while the translation is
// in twips: x = 12 becomes 240.
Matrix rect_at(double x, double y, double w, double h) {
    Matrix m;
    m.a = float(w);
    m.d = float(h);
    m.tx = swf::Twips{std::int32_t(x * 20)};
    m.ty = swf::Twips{std::int32_t(y * 20)};
    return m;
}

TEST(Scissors, OnlyTheRectanglesAreDrawnEachWithTheCommandsHintedForIt) {
    auto b = make_backend();
    ASSERT_TRUE(b);
    auto& d = *b->descriptors();
    wgpu::Texture texture =
        d.device.create_texture({"",
                                 {W, H, 1},
                                 1,
                                 1,
                                 wgpu::TextureFormat::Rgba8Unorm,
                                 wgpu::TextureRenderAttachment | wgpu::TextureCopySrc | wgpu::TextureCopyDst});
    // A grey that neither the clear nor a command produces, so a pixel still holding it was not
    // touched.
    std::vector<std::uint8_t> old(W * H * 4, 0x11);
    d.queue.write_texture({texture, 0, {}}, old, {0, W * 4, std::nullopt}, {W, H, 1});
    Surface surface(W, H, wgpu::TextureFormat::Rgba8Unorm, 1, StageQuality::Low);
    CommandList commands;
    commands.draw_rect({255, 0, 0, 255}, rect_at(0, 0, W, H));     // both rectangles
    commands.draw_rect({0, 255, 0, 255}, rect_at(12, 12, 4, 4));   // none
    commands.draw_rect({0, 0, 255, 255}, rect_at(0, 0, 200, 12));  // the second only
    // One hint per command in list order, with bit i standing for rectangle i: 3 is both, 0 none,
    // 2 the second only.
    surface.set_scissors({{10, 10, 20, 20}, {40, 5, 50, 15}}, {3, 0, 2});
    // The red rectangle hides the black clear inside both scissors, so black can only show up if
    // the clear reached beyond them.
    surface.draw_commands(d, b->active_frame(), b->frame_pool(), std::move(commands),
                          TargetStart{TargetStart::ExistingCleared{texture, wgpu::Color{0, 0, 0, 1}}});
    auto pixels = read_texture(*b, texture);
    auto at = [&](std::uint32_t x, std::uint32_t y) {
        const std::uint8_t* p = pixels.data() + (std::size_t{y} * W + x) * 4;
        return std::array<std::uint8_t, 4>{p[0], p[1], p[2], p[3]};
    };
    using P = std::array<std::uint8_t, 4>;
    const struct {
        std::uint32_t x, y;
        P expected;
    } cases[] = {
        {5, 5, {0x11, 0x11, 0x11, 0x11}},  // outside both: kept, not even cleared
        {100, 100, {0x11, 0x11, 0x11, 0x11}},
        {13, 13, {255, 0, 0, 255}},  // the green rectangle is hinted for none
        {11, 11, {255, 0, 0, 255}},  // the blue band is hinted for the second only
        {45, 8, {0, 0, 255, 255}},
        {45, 13, {255, 0, 0, 255}},
    };
    for (const auto& c : cases) EXPECT_EQ(at(c.x, c.y), c.expected) << c.x << "," << c.y;
}

// Kept as read: the planner uses between 1 and 8 of them.
TEST(PartialRedraw, MostRectanglesSwitchReads) {
    // Text without a number gives 8, a leading plus and surrounding blanks are accepted, and 0 and
    // 20 come back unclamped.
    const std::pair<const char*, std::uint64_t> cases[] = {{"+3", 3}, {"abc", 8}, {"+", 8},  {"  ", 8},
                                                           {"0", 0},  {"20", 20}, {" 5 ", 5}};
    for (auto [value, expected] : cases) {
        auto b = make_backend({{"PENNON_REDRAW_MAX_RECTS", value}});
        ASSERT_TRUE(b);
        EXPECT_EQ(b->redraw_max_rects(), expected) << value;
    }
}

TEST(PartialRedraw, EveryFrameEqualsAFreshWholeDrawing) {
    // Single-sampled (rectangles drawn under scissors over the kept picture)
    // and multisampled (drawn under scissors apart, then copied).
    for (auto [fraction, quality] : {std::pair{0.05, StageQuality::Low}, std::pair{0.6, StageQuality::Low},
                                     std::pair{0.05, StageQuality::High}, std::pair{0.6, StageQuality::High}}) {
        auto partial = make_backend();
        auto whole = make_backend({{"PENNON_PARTIAL_REDRAW", "0"}});
        ASSERT_TRUE(partial && whole);
        // Both backends need the same quality, or their edges would differ for reasons unrelated
        // to partial redraw.
        partial->set_quality(quality);
        whole->set_quality(quality);
        partial->set_verify_redraw(true);
        Scene scene(300);
        for (int frame = 0; frame < 120; ++frame) {
            partial->submit_frame(kClear, scene.commands(), {});
            whole->submit_frame(kClear, scene.commands(), {});
            // ASSERT ends the test at the first difference, since a wrong kept picture would carry
            // over into later frames.
            ASSERT_EQ(read_target(*partial), read_target(*whole)) << fraction << " frame " << frame;
            // Moving comes after both submissions, so the two backends draw the same scene.
            scene.move(fraction);
        }
        auto stats = partial->take_redraw_stats();
        EXPECT_EQ(partial->checks_failed(), 0u);
        EXPECT_EQ(partial->checks_not_done(), 0u);
        // Every frame not drawn whole was checked.
        EXPECT_EQ(partial->checks_passed(), stats.partly_frames + stats.unchanged_frames);
        // A moved fill inside a blend group damages the group's reach, so fewer frames are drawn partly.
        if (fraction < 0.1) {
            // At 0.05 about 15 of the 300 fills move per frame. At 0.6 no minimum is asked for,
            // because so much changes that drawing whole is a fair outcome.
            EXPECT_GE(stats.partly_frames, 15u);
        }
    }
}

TEST(PartialRedraw, ACorruptedKeptPictureIsCaughtAndTheNextFrameIsWhole) {
    auto b = make_backend();
    ASSERT_TRUE(b);
    b->set_verify_redraw(true);
    Scene scene(40);
    b->submit_frame(kClear, scene.commands(), {});
    b->submit_frame(kClear, scene.commands(), {});
    ASSERT_EQ(b->last_regions_kind(), 0);  // unchanged
    // Paint over a corner of the kept picture behind the backend's back.
    auto& d = *b->descriptors();
    std::vector<std::uint8_t> junk(8 * 8 * 4, 0xEE);
    d.queue.write_texture({b->target_mut().get_next_texture(d), 0, {0, 0, 0}}, junk, {0, 32, std::nullopt}, {8, 8, 1});
    // Some fill has to move, or the frame would count as unchanged and not be drawn partly. Fill 5
    // lies outside the blend group, which takes fills 0 to 3.
    scene.fills[5].x += 3;
    b->submit_frame(kClear, scene.commands(), {});
    EXPECT_EQ(b->last_regions_kind(), 2);
    // The check finds the junk left outside the redrawn regions and leaves kMismatch pending,
    // which makes the next frame whole.
    EXPECT_EQ(b->checks_failed(), 1u);
    EXPECT_TRUE(b->draw_whole());
    EXPECT_TRUE(b->invalidations() & reason::kMismatch);
    b->submit_frame(kClear, scene.commands(), {});
    EXPECT_EQ(b->last_regions_kind(), 1);
    auto stats = b->take_redraw_stats();
    EXPECT_EQ(stats.reasons[8], 1u);  // counted under "mismatch"
    auto fresh = make_backend({{"PENNON_PARTIAL_REDRAW", "0"}});
    fresh->submit_frame(kClear, scene.commands(), {});
    // The whole redraw must also have painted over the junk.
    EXPECT_EQ(read_target(*b), read_target(*fresh));
}

TEST(PartialRedraw, AnotherTargetTextureIsDrawnWholeWithItsOwnReason) {
    auto b = make_backend();
    ASSERT_TRUE(b);
    Scene scene(40);
    b->submit_frame(kClear, scene.commands(), {});
    b->submit_frame(kClear, scene.commands(), {});
    EXPECT_EQ(b->last_regions_kind(), 0);
    auto& d = *b->descriptors();
    // Same size and format as the old target, so the texture's identity is the only thing that
    // changes.
    b->target_mut().draw_into(d.device.create_texture(
        {"other",
         {W, H, 1},
         1,
         1,
         wgpu::TextureFormat::Rgba8Unorm,
         wgpu::TextureRenderAttachment | wgpu::TextureBinding | wgpu::TextureCopySrc | wgpu::TextureCopyDst}));
    // Drops the counts of the first two frames, so those below belong to the next frame alone.
    b->take_redraw_stats();
    b->submit_frame(kClear, scene.commands(), {});
    EXPECT_EQ(b->last_regions_kind(), 1);
    auto stats = b->take_redraw_stats();
    EXPECT_EQ(stats.invalidated, 1u);
    EXPECT_EQ(stats.reasons[3], 1u);
    auto fresh = make_backend({{"PENNON_PARTIAL_REDRAW", "0"}});
    fresh->submit_frame(kClear, scene.commands(), {});
    EXPECT_EQ(read_target(*b), read_target(*fresh));
}

TEST(PartialRedraw, FramesTheTrackerKeepsDrawingWholePauseTrackingThenProbe) {
    auto b = make_backend();
    ASSERT_TRUE(b);
    Scene scene(60);
    b->submit_frame(kClear, scene.commands(), {});  // first: whole, no earlier frame
    // Taking the stats here also keeps this frame out of the sum checked further down.
    EXPECT_EQ(b->take_redraw_stats().reasons[13], 1u);
    auto everything_moves = [&] {
        // Shifts all fills by 37 pixels and wraps them at the right edge: 170 becomes 207, then
        // 15.
        for (auto& f : scene.fills) f.x = std::fmod(f.x + 37, W);
        b->submit_frame(kClear, scene.commands(), {});
    };
    for (int i = 1; i <= 8; ++i) {
        everything_moves();
        EXPECT_EQ(b->redraw_streak(), std::uint32_t(i));
    }
    // After eight such frames in a row tracking pauses, and skip_count counts the frames drawn
    // whole without it.
    for (std::uint32_t i = 1; i <= 14; ++i) {
        everything_moves();
        EXPECT_EQ(b->skip_count(), i);
        EXPECT_EQ(b->last_regions_kind(), 1);
    }
    everything_moves();  // the probe builds a record again
    EXPECT_EQ(b->skip_count(), 15u);
    auto stats = b->take_redraw_stats();
    // Eight tracked frames, fourteen skipped ones and the probe make 23.
    EXPECT_EQ(stats.mostly_changed_frames, 8u + 14u + 1u);
    // A still frame after the probe compares against it: the streak ends.
    b->submit_frame(kClear, scene.commands(), {});
    EXPECT_EQ(b->last_regions_kind(), 0);
    EXPECT_EQ(b->redraw_streak(), 0u);
    EXPECT_EQ(b->skip_count(), 0u);
}

}  // namespace
}  // namespace pennon_render_gpu::partial_redraw_test
