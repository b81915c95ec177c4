// Movie bitmaps decoded from their source, deferred without memory, let go
// under pressure and decoded again.
#include <gtest/gtest.h>

#include "core/bitmap/bitmap_render.hpp"
#include "core/bitmap/pixel_ops.hpp"
#include "fake_renderer.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_bitmap::movie_bitmap_test {
namespace {

using pennon::testing::LogLines;
using pennon_bitmap_test::FakeSync;
using pennon_bitmap_test::RecordingRenderer;
using pennon_render::Error;
using pennon_render::ErrorKind;
namespace admission = pennon_memory::admission;

// A source of w x h pixels of one colour that can refuse or fail.
class FakeSource final : public PixelSource {
public:
    // RefusedUnlessAdmitAll reports no memory unless the caller has admit-all in force, which
    // shows whether a decode was forced. WrongCount succeeds with one pixel too few, 3 for a 2 x 2
    // image.
    enum Mode { Decodes, RefusedUnlessAdmitAll, AlwaysRefused, Fails, WrongCount };
    FakeSource(std::uint32_t w, std::uint32_t h, Color c, Mode mode) : mode(mode), w_(w), h_(h), color_(c) {}
    std::uint32_t width() const override { return w_; }
    std::uint32_t height() const override { return h_; }
    bool transparency_without_decode() const override { return guess; }
    std::expected<DecodedImage, Error> decode_pixels() const override {
        // Counted before any refusal or failure, so attempts that give no pixels count as well.
        ++decodes;
        if (mode == AlwaysRefused || (mode == RefusedUnlessAdmitAll && !admission::admit_all()))
            return std::unexpected(Error::of(ErrorKind::NoMemory));
        if (mode == Fails) return std::unexpected(Error::of(ErrorKind::UnknownType, "bad"));
        const std::size_t n = std::size_t{w_} * h_ - (mode == WrongCount ? 1 : 0);
        auto list = admission::try_with_capacity(n);
        list->resize(n, color_);
        return DecodedImage{w_, h_, color_.a != 255, std::move(*list)};
    }
    mutable int decodes = 0;
    // Public and changeable, so that a test can create a bitmap from a working source and let a
    // later decode fail.
    Mode mode;
    // The answer given without decoding. It is independent of the colour's alpha, so a test can
    // tell which of the two a bitmap took.
    bool guess = false;

private:
    std::uint32_t w_, h_;
    Color color_;
};

// Premultiplied: red 128 under alpha 128 is full red at half opacity, which get_pixel32 returns as
// 0x80FF0000.
constexpr Color kHalfRed{128, 0, 0, 128};

// Keeps the renderer, the tracking lists and the commands across several draws. The commands pile
// up, so drawn() counts everything since the list was last replaced.
struct Frame {
    RecordingRenderer renderer;
    BitmapTracking tracking;
    pennon_render::CommandList commands;
    // One render: the counter moves on, the bitmaps are drawn.
    void draw(std::initializer_list<BitmapData> bds, bool offscreen = false) {
        // Moved on before drawing, because the lists judge how long a bitmap has gone unused by
        // this number.
        ++tracking.render_frame;
        BitmapRenderTarget target{renderer, commands, tracking, offscreen};
        for (const auto& bd : bds)
            render_bitmap_data(bd, target, pennon_render::Transform{}, false, pennon_render::PixelSnapping::Auto);
    }
    void draw(const BitmapData& bd, bool offscreen = false) { draw({bd}, offscreen); }
    std::size_t drawn() const { return commands.commands().size(); }
};

TEST(MovieBitmaps, DecodedAtCreationKeepsTheSource) {
    auto src = std::make_shared<FakeSource>(3, 2, kHalfRed, FakeSource::Decodes);
    auto bd = BitmapData::from_source(src, std::nullopt);
    EXPECT_EQ(bd->width(), 3u);
    EXPECT_TRUE(bd->transparency());
    EXPECT_TRUE(bd->decoded_once());
    EXPECT_EQ(bd->pixels().size(), 6u);
    EXPECT_EQ(bd->source(), src);
    // An explicit transparency wins over the pixels, whose alpha here is 128.
    EXPECT_FALSE(BitmapData::from_source(src, false)->transparency());
    // A script write makes it an ordinary BitmapData.
    RecordingRenderer r;
    set_pixel32(r, bd, 0, 0, 0xFF00FF00);
    EXPECT_EQ(bd->source(), nullptr);
}

TEST(MovieBitmaps, RefusedAtCreationWaitsInAFrameButDecodesForDraw) {
    auto src = std::make_shared<FakeSource>(4, 4, kHalfRed, FakeSource::RefusedUnlessAdmitAll);
    src->guess = true;
    // Creation doesn't force the decode, so the source refuses. The size and the transparency then
    // come from the source's own answers, with no pixels behind them.
    auto bd = BitmapData::from_source(src, std::nullopt);
    EXPECT_EQ(bd->width(), 4u);
    EXPECT_TRUE(bd->pixels().empty());
    EXPECT_TRUE(bd->refusal_noted());
    EXPECT_TRUE(bd->transparency());

    Frame f;
    f.draw(bd);
    f.draw(bd);
    EXPECT_EQ(f.drawn(), 0u) << "a frame draws nothing while the decode waits";
    EXPECT_TRUE(bd->pixels().empty());
    // The same source gives its pixels here because an offscreen draw decodes under admit-all.
    // Success also clears the noted refusal.
    f.draw(bd, /*offscreen=*/true);
    EXPECT_EQ(f.drawn(), 1u) << "BitmapData.draw decodes at once";
    EXPECT_EQ(bd->pixels().size(), 16u);
    EXPECT_FALSE(bd->refusal_noted());
}

TEST(MovieBitmaps, FrameDrawLogsItsRefusalOnceThenDrawsWhenMemoryAllows) {
    auto src = std::make_shared<FakeSource>(2, 2, kHalfRed, FakeSource::Decodes);
    auto bd = BitmapData::from_source(src, std::nullopt);
    bd->release_source_pixels(1'000'000);  // pixels let go while the texture is absent and the frame is old
    ASSERT_TRUE(bd->pixels().empty());
    // Shown once: never deferred again.
    src->mode = FakeSource::RefusedUnlessAdmitAll;
    Frame f;
    // The source now yields only under admit-all, so one drawn command proves that the frame
    // forced the decode of a bitmap that had been decoded before.
    f.draw(bd);
    EXPECT_EQ(f.drawn(), 1u);

    auto never_shown = BitmapData::from_source(src, std::nullopt);
    // The true argument allows the refusal to wait: take_decoded returns false and the bitmap
    // stays usable. Repeating it changes nothing, and a later frame draws once the source decodes.
    EXPECT_FALSE(never_shown->take_decoded(src->decode_pixels(), true));
    EXPECT_FALSE(never_shown->take_decoded(src->decode_pixels(), true));
    EXPECT_TRUE(never_shown->refusal_noted());
    src->mode = FakeSource::Decodes;
    Frame g;
    g.draw(never_shown);
    EXPECT_EQ(g.drawn(), 1u);
}

TEST(MovieBitmaps, RefusalThatCannotWaitInvalidates) {
    auto src = std::make_shared<FakeSource>(5, 3, kHalfRed, FakeSource::AlwaysRefused);
    auto bd = BitmapData::from_source(src, true);
    LogLines log("bitmap");
    RecordingRenderer r;
    // A read needs its answer now, so the refusal can't be put off. The bitmap is disposed, drops
    // its source and reads as 0.
    EXPECT_EQ(get_pixel32(r, bd, 1, 1), 0u);
    EXPECT_TRUE(bd->disposed());
    EXPECT_EQ(bd->source(), nullptr);
    // The zeroed list was had under admit-all: the size stays.
    EXPECT_EQ(bd->width(), 5u);
    EXPECT_EQ(bd->pixels().size(), 15u);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("no memory to decode a 5x3 bitmap of the movie again"), std::string::npos);
    // Outside admit-all nothing replaces the pixels: 0 x 0.
    auto other = BitmapData::from_source(src, true);
    // With false the refusal is final, and true comes back. This call runs outside admit-all,
    // unlike the read above, so the bitmap shrinks to 0 x 0 rather than keeping 5 x 3 zeroed
    // pixels.
    EXPECT_TRUE(other->take_decoded(src->decode_pixels(), false));
    EXPECT_EQ(other->width(), 0u);
    EXPECT_TRUE(other->pixels().empty());
}

TEST(MovieBitmaps, UndecodableBecomesTransparentBlack) {
    struct Case {
        FakeSource::Mode mode;
        const char* said;
    } cases[] = {{FakeSource::Fails, "(Some("}, {FakeSource::WrongCount, "(None)"}};
    for (const auto& c : cases) {
        // Created from a working source and then emptied, so that the read below meets the failure
        // and not the creation. The outcome differs from a refusal: the bitmap keeps its size and
        // isn't disposed.
        auto src = std::make_shared<FakeSource>(2, 2, kHalfRed, FakeSource::Decodes);
        auto bd = BitmapData::from_source(src, std::nullopt);
        bd->release_source_pixels(1'000'000);
        src->mode = c.mode;
        LogLines log("bitmap");
        RecordingRenderer r;
        EXPECT_EQ(get_pixel32(r, bd, 0, 0), 0u);
        EXPECT_FALSE(bd->disposed());
        EXPECT_EQ(bd->source(), nullptr) << "never decoded again";
        EXPECT_EQ(bd->pixels().size(), 4u);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(std::string("A 2x2 bitmap of the movie doesn't decode ") + c.said),
                  std::string::npos)
            << log.lines()[0];
    }
}

TEST(MovieBitmaps, FailedCreationTakesTransparencyFromTheData) {
    for (bool guess : {false, true}) {
        auto src = std::make_shared<FakeSource>(2, 2, kHalfRed, FakeSource::Fails);
        src->guess = guess;
        // The colour has alpha 128, yet an opaque guess gives an opaque bitmap: a failed decode
        // leaves only the guess to go by. A failure isn't a memory refusal either, so none is
        // noted.
        EXPECT_EQ(BitmapData::from_source(src, std::nullopt)->transparency(), guess);
        EXPECT_FALSE(BitmapData::from_source(src, std::nullopt)->refusal_noted());
    }
}

TEST(SourcePixels, LooksUnderPressureAndDecodesAgain) {
    using namespace std::chrono_literals;
    auto src = std::make_shared<FakeSource>(4, 4, kHalfRed, FakeSource::Decodes);
    auto bd = BitmapData::from_source(src, std::nullopt);
    Frame f;
    f.draw(bd);
    EXPECT_TRUE(bd->tracked());
    ASSERT_EQ(f.tracking.source_pixels.size(), 1u);
    // Times are passed in by hand, so the one-second interval is tested without waiting.
    const SourcePixels::Clock::time_point t0{};
    auto& sp = f.tracking.source_pixels;

    // No pressure: nothing happens, and no look is remembered.
    EXPECT_EQ(sp.look(f.renderer, f.tracking.render_frame, t0), 0u);
    f.renderer.short_of_memory = true;
    EXPECT_EQ(sp.look(f.renderer, f.tracking.render_frame, t0), 0u) << "the first look only records";
    // Moves past the frame of the last draw, so the pixels no longer count as in use by the
    // current render.
    f.tracking.render_frame += 5;
    EXPECT_EQ(sp.look(f.renderer, f.tracking.render_frame, t0 + 999ms), 0u) << "within the interval";
    // The live texture holds the picture: the pixels go.
    EXPECT_EQ(sp.look(f.renderer, f.tracking.render_frame, t0 + 1s), 64u);
    EXPECT_TRUE(bd->pixels().empty());
    EXPECT_EQ(sp.size(), 1u);

    // Reading decodes again, to the same colour, and marks it needed.
    const int decodes = src->decodes;
    EXPECT_EQ(get_pixel32(f.renderer, bd, 3, 3), 0x80FF0000u);
    EXPECT_EQ(src->decodes, decodes + 1);
    EXPECT_EQ(sp.look(f.renderer, f.tracking.render_frame, t0 + 2s), 0u) << "needed since the last look";
    // The clock going back does nothing.
    EXPECT_EQ(sp.look(f.renderer, f.tracking.render_frame, t0), 0u);

    // A script write drops the source: the next look unlists it.
    set_pixel32(f.renderer, bd, 0, 0, 0xFFFFFFFF);
    // Long after the last look, so the interval can't be why nothing is freed: these pixels now
    // exist nowhere else.
    EXPECT_EQ(sp.look(f.renderer, f.tracking.render_frame, t0 + 10s), 0u);
    EXPECT_EQ(sp.size(), 0u);
    EXPECT_FALSE(bd->tracked());
}

TEST(SourcePixels, WithoutTextureOnlyPixelsNotDrawnSinceGo) {
    auto src = std::make_shared<FakeSource>(2, 2, kHalfRed, FakeSource::Decodes);
    auto bd = BitmapData::from_source(src, std::nullopt);
    // No texture has been made, so the pixels are the only copy. Frame 10 equals the last use and
    // keeps them, while frame 11 frees 2 x 2 x 4 = 16 bytes. The first value stays true even when
    // nothing is freed.
    bd->set_last_used_frame(10);
    EXPECT_EQ(bd->release_source_pixels(10), (std::pair<bool, std::uint64_t>{true, 0}));
    EXPECT_EQ(bd->release_source_pixels(11), (std::pair<bool, std::uint64_t>{true, 16}));
    EXPECT_EQ(bd->release_source_pixels(11), (std::pair<bool, std::uint64_t>{true, 0})) << "already empty";
}

TEST(IdleTextures, LetGoOnlyOfTexturesNotDrawnLately) {
    auto bd = *BitmapData::try_new(4, 4, true, 0xFF112233);
    Frame f;
    f.draw(bd);
    ASSERT_TRUE(bd->in_idle_list());
    f.commands = {};  // the frame's list no longer holds the texture
    f.renderer.short_of_memory = true;
    auto& idle = f.tracking.idle_textures;
    // The render number is passed by hand, so hundreds of renders needn't be drawn.
    EXPECT_EQ(idle.release(f.renderer, 179), 0u) << "before 180 renders";
    EXPECT_EQ(idle.release(f.renderer, 181), 0u) << "drawn within the last 180";
    {
        // The block ends this extra reference before the next release. Were it still held, the
        // release below would free nothing either.
        const auto held = bd->texture();
        EXPECT_EQ(idle.release(f.renderer, 500), 0u) << "something else holds the texture";
    }
    // 4 x 4 pixels of 4 bytes. The bitmap leaves the list along with its texture, and the next
    // draw makes a texture again.
    EXPECT_EQ(idle.release(f.renderer, 500), 64u);
    EXPECT_EQ(bd->texture(), nullptr);
    EXPECT_FALSE(bd->in_idle_list());
    EXPECT_EQ(idle.size(), 0u);
    f.renderer.short_of_memory = false;
    f.draw(bd);
    f.commands = {};
    // Render 5000 is far beyond the 180 limit and nothing else holds the texture, so ample memory
    // is the only reason left to keep it.
    EXPECT_EQ(idle.release(f.renderer, 5000), 0u) << "only while short of memory";
}

TEST(MemorySaving, ReadBackAfterThirtyRendersUnlessDrawnInto) {
    Frame f;
    // As a GPU draw does: the texture first, then the drawing into it.
    auto gpu_draw = [&](const BitmapData& bd) {
        // Drops the pending result of the previous draw first, so that each call starts a fresh
        // one in its place.
        bd->cancel_gpu_sync();
        ASSERT_NE(bd->bitmap_handle(f.renderer), nullptr);
        auto sync = std::make_unique<FakeSync>();
        // Two rows of 8 bytes cover the 2 x 2 region at 4 bytes a pixel, each channel 0x7F.
        sync->rows.assign(16, 0x7F);
        sync->stride = 8;
        bd->set_gpu_dirty(std::move(sync), PixelRegion{0, 0, 2, 2});
    };
    auto still = *BitmapData::try_new(4, 4, true, 0);
    auto busy = *BitmapData::try_new(4, 4, true, 0);
    f.renderer.saving = true;
    gpu_draw(still);
    gpu_draw(busy);
    for (int i = 0; i < 30; ++i) {
        // Drawing into this bitmap before each render restarts its count, while the other one ages
        // untouched.
        gpu_draw(busy);
        f.draw({still, busy});
        ASSERT_EQ(still->sync_state(), SyncState::GpuAhead) << i;
    }
    gpu_draw(busy);
    // The 31st render is the first to read back. Only the bitmap left alone since its draw comes
    // back, and pixel (1, 1) is the last one inside the region.
    f.draw({still, busy});
    EXPECT_EQ(still->sync_state(), SyncState::InSync);
    EXPECT_EQ(still->pixel(1, 1), (Color{0x7F, 0x7F, 0x7F, 0x7F}));
    EXPECT_EQ(busy->sync_state(), SyncState::GpuAhead);
}

TEST(WeakBitmapList, PrunedAtTwiceLive) {
    WeakBitmapList list;
    std::vector<BitmapData> kept;
    for (int i = 0; i < 64; ++i) {
        auto bd = *BitmapData::try_new(1, 1, true, 0);
        // Only the even ones are kept, so 32 of the 64 entries are dead once the loop ends. The
        // predicate is true for each bitmap, which leaves being dead as the only ground for
        // removal.
        if (i % 2 == 0) kept.push_back(bd);
        list.add(bd, [](const BitmapRawData&) { return true; });
    }
    EXPECT_EQ(list.size(), 64u);
    // The 65th add finds the list at its limit of 64 and prunes it to the 32 live entries, then
    // appends: 33. The live count is taken before the append, and a bitmap already listed is added
    // a second time.
    list.add(kept[0], [](const BitmapRawData&) { return true; });
    EXPECT_EQ(list.live_count(), 32u);
    EXPECT_EQ(list.size(), 33u);
    for (int i = 0; i < 30; ++i) list.add(kept[1], [](const BitmapRawData&) { return true; });
    EXPECT_EQ(list.size(), 63u) << "an append until max(64, 2 x 32)";
}

}  // namespace
}  // namespace pennon_bitmap::movie_bitmap_test
