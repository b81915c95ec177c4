// The Display tab's edits reach the live movie: the next picture shows the
// new blend mode and visibility, cacheAsBitmap makes and drops the cache, a
// mode chosen again invalidates nothing, and the container flags are stored.
#include <gtest/gtest.h>

#include "core/debug_ui/display_edits.hpp"
#include "debug_ui_fixture.hpp"

namespace pennon_debug_ui::display_edits_test {
namespace {

using DebugDisplayEdits = testing::DebugUiTest;

// The pixel at (x, y) of a picture, r g b.
std::array<int, 3> pixel(const std::vector<std::uint8_t>& rgba, std::uint32_t width, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

TEST_F(DebugDisplayEdits, BlendModeAndVisibilityShowInTheNextPicture) {
    // heroSprite's red square spans 10..50 x 20..60 on white.
    const auto before = headless->render();
    EXPECT_EQ(pixel(before, headless->width(), 30, 40), (std::array<int, 3>{255, 0, 0}));
    with_ctx([&](UpdateContext& ctx) { edit_blend_mode(named(ctx, "heroSprite"), 9 /* Invert */); });
    const auto inverted = headless->render();
    EXPECT_EQ(pixel(inverted, headless->width(), 30, 40), (std::array<int, 3>{0, 0, 0}));
    with_ctx([&](UpdateContext& ctx) {
        const auto hero = named(ctx, "heroSprite");
        EXPECT_EQ(hero.base().blend_mode, 9);
        pennon_display::set_visible(ctx, hero, false);
    });
    const auto hidden = headless->render();
    EXPECT_EQ(pixel(hidden, headless->width(), 30, 40), (std::array<int, 3>{255, 255, 255}));
}

TEST_F(DebugDisplayEdits, CacheAsBitmapAndInvalidationOfTheParent) {
    with_ctx([&](UpdateContext& ctx) {
        const auto group = named(ctx, "group");
        const auto layer = named(ctx, "layer", group);
        edit_cache_as_bitmap(group, true);
        EXPECT_TRUE(group.base().has(pennon_display::flag::CACHE_AS_BITMAP));
        EXPECT_TRUE(group.base().bitmap_cache);
        // Settled as a drawing would leave it.
        group.base_mut().set(pennon_display::flag::CACHE_INVALIDATED, false);
        layer.base_mut().set(pennon_display::flag::CACHE_INVALIDATED, false);
        edit_blend_mode(layer, layer.base().blend_mode);
        EXPECT_FALSE(group.base().has(pennon_display::flag::CACHE_INVALIDATED));
        edit_blend_mode(layer, 2 /* Multiply */);
        EXPECT_TRUE(group.base().has(pennon_display::flag::CACHE_INVALIDATED));
        edit_cache_as_bitmap(group, false);
        EXPECT_FALSE(group.base().bitmap_cache);
    });
}

TEST_F(DebugDisplayEdits, ContainerFlagsAreStoredInTheChildList) {
    with_ctx([&](UpdateContext& ctx) {
        const auto group = named(ctx, "group");
        EXPECT_TRUE(shown_tab_children(ctx, group));
        edit_tab_children(ctx, group, false);
        edit_mouse_children(ctx, group, false);
        EXPECT_FALSE(pennon_display::container_of(group)->tab_children);
        EXPECT_FALSE(pennon_display::container_of(group)->mouse_children);
        EXPECT_FALSE(shown_tab_children(ctx, group));
    });
}

using DebugDisplayClicks = testing::DebugUiTest;

// Through the window itself: the pointer clicks the Display tab's controls.
TEST_F(DebugDisplayClicks, TheVisibleBoxAndTheBlendModeMenuChangeTheObject) {
    DisplayObject hero;
    with_ctx([&](UpdateContext& ctx) { hero = named(ctx, "heroSprite"); });
    const auto name = open_window_on(hero, pennon_core::Panel::Display);
    ASSERT_TRUE(click_item(name, item_id(name, {"##display", "Visible"})));
    with_ctx([&](UpdateContext&) { EXPECT_FALSE(hero.base().has(pennon_display::flag::VISIBLE)); });
    EXPECT_EQ(pixel(headless->render(), headless->width(), 30, 40), (std::array<int, 3>{255, 255, 255}));
    ASSERT_TRUE(click_item(name, item_id(name, {"##display", "Visible"})));
    with_ctx([&](UpdateContext&) { EXPECT_TRUE(hero.base().has(pennon_display::flag::VISIBLE)); });

    ASSERT_TRUE(click_item(name, item_id(name, {"##display", "##blend"})));
    // The list opens sized to its entries a frame later.
    frame();
    ASSERT_TRUE(click_item("##Combo_00", item_id("##Combo_00", {"Difference"})));
    with_ctx([&](UpdateContext&) { EXPECT_EQ(hero.base().blend_mode, 6); });
    // Red on white, differenced.
    EXPECT_EQ(pixel(headless->render(), headless->width(), 30, 40), (std::array<int, 3>{0, 255, 255}));
}

}  // namespace
}  // namespace pennon_debug_ui::display_edits_test
