// The glyph atlas: pages made on demand up to the limit, the full mark,
// regions given back by the last holder, emptied pages released.
#include "core/font/atlas.hpp"

#include <gtest/gtest.h>

#include "render/bitmap_atlas.hpp"

namespace pennon_font::atlas_test {
namespace {

pennon_render::Bitmap raster(std::uint32_t w, std::uint32_t h, std::uint8_t v = 200) {
    return {std::vector<std::uint8_t>(std::size_t{w} * h * 4, v), w, h, pennon_render::BitmapFormat::Rgba};
}

TEST(FontAtlas, PlacesRastersWithARimAndTheirOffsets) {
    FontAtlas atlas;
    auto g = atlas.place(raster(10, 12), -1, -10);
    ASSERT_TRUE(g);
    ASSERT_EQ(atlas.pages.size(), 1u);
    EXPECT_EQ(atlas.pages[0]->page().width, 512u);
    EXPECT_EQ((*g)->atlas_region.width(), 10u);
    EXPECT_EQ((*g)->atlas_region.height(), 12u);
    EXPECT_EQ((*g)->tx, -20);
    EXPECT_EQ((*g)->ty, -200);
    // The rim stays transparent; the inside holds the raster.
    const auto& page = atlas.pages[0]->page();
    const auto at = [&](std::uint32_t x, std::uint32_t y) { return page.data[(std::size_t{y} * page.width + x) * 4]; };
    const auto& r = (*g)->atlas_region;
    EXPECT_EQ(at(r.x_min, r.y_min), 200);
    EXPECT_EQ(at(r.x_max - 1, r.y_max - 1), 200);
    EXPECT_EQ(at(r.x_min - 1, r.y_min), 0);
    EXPECT_EQ(at(r.x_max, r.y_max - 1), 0);

    // A raster wider than a page gets a page of its own.
    auto wide = atlas.place(raster(600, 20), 0, 0);
    ASSERT_TRUE(wide);
    ASSERT_EQ(atlas.pages.size(), 2u);
    EXPECT_EQ(atlas.pages[1]->page().width, 602u);
    EXPECT_EQ(atlas.pages[1]->page().height, 512u);
    EXPECT_EQ((*wide)->atlas.get(), atlas.pages[1].get());
}

TEST(FontAtlas, FullAfterTheLastPageAndRoomAgainOnceGlyphsGo) {
    FontAtlas atlas;
    std::vector<FontAtlasGlyph> held;
    // Each 510 x 510 raster fills a page.
    for (int i = 0; i < 16; ++i) {
        auto g = atlas.place(raster(510, 510), 0, 0);
        ASSERT_TRUE(g) << i;
        held.push_back(*g);
    }
    EXPECT_EQ(atlas.pages.size(), 16u);
    EXPECT_FALSE(atlas.full);
    EXPECT_FALSE(atlas.place(raster(4, 4), 0, 0));
    EXPECT_TRUE(atlas.full);
    EXPECT_EQ(atlas.pages.size(), 16u);

    // The last holder of the glyph gives the rectangle back; another holder keeps it.
    const auto* page3 = held[3]->atlas.get();
    FontAtlasGlyph other = held[3];
    held[3].reset();
    EXPECT_FALSE(atlas.place(raster(4, 4), 0, 0));
    other.reset();
    auto again = atlas.place(raster(510, 510), 0, 0);
    ASSERT_TRUE(again);
    EXPECT_EQ((*again)->atlas.get(), page3);

    // Emptied pages go, the others keep their order.
    const auto* page5 = held[5]->atlas.get();
    const auto* page6 = held[6]->atlas.get();
    held[4].reset();
    held[5].reset();
    atlas.release_empty_pages();
    ASSERT_EQ(atlas.pages.size(), 14u);
    EXPECT_EQ(atlas.pages[4].get(), page6);
    for (const auto& p : atlas.pages) EXPECT_NE(p.get(), page5);
    // A page stays alive while a glyph on it does.
    held.clear();
    again.reset();
    EXPECT_EQ(atlas.pages.size(), 14u);
    atlas.release_empty_pages();
    EXPECT_TRUE(atlas.pages.empty());
}

TEST(FontAtlas, DroppedRegionIsReusedOnItsPage) {
    FontAtlas atlas;
    auto a = atlas.place(raster(30, 30), 0, 0);
    auto b = atlas.place(raster(30, 30), 0, 0);
    ASSERT_TRUE(a && b);
    const auto spot = (*a)->atlas_region;
    a->reset();
    auto c = atlas.place(raster(30, 30), 0, 0);
    ASSERT_TRUE(c);
    EXPECT_EQ((*c)->atlas_region, spot);
    EXPECT_EQ(atlas.pages.size(), 1u);
    // A page with one glyph left stays.
    c->reset();
    atlas.release_empty_pages();
    EXPECT_EQ(atlas.pages.size(), 1u);
}

}  // namespace
}  // namespace pennon_font::atlas_test
