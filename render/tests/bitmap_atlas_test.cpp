/*
 * Exercises the atlas page through its public calls: handing out rectangles, writing pixels into
 * them, and passing the page to a renderer. Regions are held by unique pointers, so dropping one
 * gives its rectangle back. A write marks part of the page dirty; registering or syncing clears
 * that mark, and the tests follow it through both success and failure. Callbacks take the place of
 * the renderer, and captured log lines show which failures were reported.
 */
#include "render/bitmap_atlas.hpp"

#include <gtest/gtest.h>

#include <random>

#include "base/tests/capture.hpp"

namespace pennon_render::bitmap_atlas_test {
namespace {

bool overlap(const PixelRegion& a, const PixelRegion& b) {
    return a.x_min < b.x_max && b.x_min < a.x_max && a.y_min < b.y_max && b.y_min < a.y_max;
}

TEST(BitmapAtlas, RegionsStayInsideNeverOverlapAndComeBack) {
    auto atlas = BitmapAtlas::create(128, 128, BitmapFormat::Rgba);
    // A fixed seed repeats the same sequence on every run, so a failing step can be reproduced.
    std::mt19937 rng(7);
    std::vector<std::unique_ptr<BitmapAtlasRegion>> live;
    for (int step = 0; step < 2000; ++step) {
        if (!live.empty() && (rng() % 3 == 0)) {
            // A freed rectangle is available again.
            auto it = live.begin() + static_cast<std::ptrdiff_t>(rng() % live.size());
            // Copied, because the erase below destroys the region that owns the rectangle.
            PixelRegion was = (*it)->rect();
            live.erase(it);
            auto again = atlas->allocate(was.width(), was.height());
            ASSERT_NE(again, nullptr) << was.width() << "x" << was.height();
            for (const auto& o : live) ASSERT_FALSE(overlap(again->rect(), o->rect()));
            live.push_back(std::move(again));
            continue;
        }
        auto r = atlas->allocate(1 + rng() % 40, 1 + rng() % 40);
        // Null is a legal answer here, since the random sizes can find no room; only the
        // re-allocation above must succeed.
        if (!r) continue;
        const auto& p = r->rect();
        ASSERT_LE(p.x_max, 128u);
        ASSERT_LE(p.y_max, 128u);
        for (const auto& o : live) ASSERT_FALSE(overlap(p, o->rect()));
        live.push_back(std::move(r));
    }
    // Without this, an atlas that refused nearly everything would pass the loop.
    EXPECT_GT(live.size(), 5u);
}

TEST(BitmapAtlas, FullAtlasLeavesDirtyRegionAlone) {
    auto atlas = BitmapAtlas::create(16, 16, BitmapFormat::Rgb);
    auto whole = atlas->allocate(16, 16);
    ASSERT_NE(whole, nullptr);
    auto before = atlas->dirty();
    EXPECT_EQ(atlas->allocate(1, 1), nullptr);
    EXPECT_EQ(atlas->dirty(), before);
}

TEST(BitmapAtlas, SetRegionWritesInsideAndRefusesWhatDoesNotFit) {
    pennon::testing::ScopedCapture cap;
    auto atlas = BitmapAtlas::create(32, 32, BitmapFormat::Rgba);
    auto r = atlas->allocate(6, 6);
    ASSERT_NE(r, nullptr);
    Bitmap pic{std::vector<std::uint8_t>(4 * 4 * 4, 0xAB), 4, 4, BitmapFormat::Rgba};
    EXPECT_TRUE(r->set_region(pic));
    const auto& page = atlas->page();
    // First channel of a pixel: rows are 32 pixels wide at 4 bytes each, so (1, 1) is byte 132.
    auto at = [&](std::uint32_t x, std::uint32_t y) { return page.data[(y * 32 + x) * 4]; };
    // The 4x4 picture leaves a margin in its 6x6 region: the corner pixel stays zero and the one
    // diagonally inside it is written.
    EXPECT_EQ(at(r->rect().x_min + 1, r->rect().y_min + 1), 0xAB);
    EXPECT_EQ(at(r->rect().x_min, r->rect().y_min), 0);
    // Too big, wrong format, short data: refused, the page untouched.
    std::vector<std::uint8_t> snapshot = page.data;
    Bitmap big{std::vector<std::uint8_t>(30 * 30 * 4, 0xCD), 30, 30, BitmapFormat::Rgba};
    Bitmap rgb{std::vector<std::uint8_t>(4 * 4 * 3, 0xCD), 4, 4, BitmapFormat::Rgb};
    // 5 bytes where 4 x 4 RGBA needs 64.
    Bitmap shorty{std::vector<std::uint8_t>(5, 0xCD), 4, 4, BitmapFormat::Rgba};
    EXPECT_FALSE(r->set_region(big));
    EXPECT_FALSE(r->set_region(rgb));
    EXPECT_FALSE(r->set_region(shorty));
    EXPECT_EQ(page.data, snapshot);
    EXPECT_EQ(cap->count_containing("Refused a"), 3u);
}

class Tex final : public BitmapHandleImpl {
public:
    bool lost = false;
    bool is_lost() const override { return lost; }
};

TEST(BitmapAtlas, RegisterAndSync) {
    pennon::testing::ScopedCapture cap;
    auto atlas = BitmapAtlas::create(16, 16, BitmapFormat::Rgba);
    auto region = atlas->allocate(4, 4);
    int registered = 0;
    auto tex = std::make_shared<Tex>();
    // Hands out the same texture each time, so setting its lost flag later reaches the handle the
    // atlas already holds.
    auto reg = [&](const Bitmap&) -> std::expected<BitmapHandle, Error> {
        ++registered;
        return tex;
    };
    auto fail = [&](const Bitmap&) -> std::expected<BitmapHandle, Error> {
        return std::unexpected(Error::of(ErrorKind::OutOfMemory));
    };
    // Failure comes first to show that it isn't remembered: the next call registers normally.
    EXPECT_FALSE(atlas->handle_unsynced(fail));
    EXPECT_EQ(cap->count_containing("Failed to register a bitmap atlas: Out of GPU memory for the bitmap"), 1u);
    ASSERT_TRUE(atlas->handle_unsynced(reg));
    EXPECT_FALSE(atlas->dirty());  // the whole page went up
    atlas->handle_unsynced(reg);
    EXPECT_EQ(registered, 1);
    // A live handle is reused, which kept the count at 1; a lost one forces a second registration.
    tex->lost = true;
    atlas->handle_unsynced(reg);
    EXPECT_EQ(registered, 2);
    Bitmap pic{std::vector<std::uint8_t>(2 * 2 * 4, 1), 2, 2, BitmapFormat::Rgba};
    ASSERT_TRUE(region->set_region(pic));
    ASSERT_TRUE(atlas->dirty());
    atlas->sync([](const BitmapHandle&, const Bitmap&, PixelRegion) -> std::expected<void, Error> {
        return std::unexpected(Error::of(ErrorKind::DeviceLost));
    });
    EXPECT_FALSE(atlas->dirty());  // cleared even though the update failed
    EXPECT_EQ(cap->count_containing("Failed to update atlas texture:"), 1u);
    // A failed update doesn't block later writes, which mark the page dirty again.
    ASSERT_TRUE(region->set_region(pic));
    EXPECT_TRUE(atlas->dirty());
}

}  // namespace
}  // namespace pennon_render::bitmap_atlas_test
