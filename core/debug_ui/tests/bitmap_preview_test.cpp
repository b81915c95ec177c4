// The Bitmap tab's "Preview" section: the haxe movie's 16 x 8 bitmap drawn
// from a texture of its pixels, made again after a script-side change of
// the pixels; the texture goes when the bitmap is disposed and when the
// section is closed.
#include <gtest/gtest.h>

#include "core/bitmap/bitmap_data.hpp"
#include "core/bitmap/pixel_ops.hpp"
#include "core/debug/identity_text.hpp"
#include "core/display/bitmap_object.hpp"
#include "debug_ui_fixture.hpp"

namespace pennon_debug_ui::bitmap_preview_test {
namespace {

using DebugBitmapPreview = testing::DebugUiTest;

bool all_pixels(const PlainTexture& texture, std::array<std::uint8_t, 4> rgba) {
    for (std::size_t i = 0; i + 4 <= texture.pixels.size(); i += 4)
        if (!std::equal(rgba.begin(), rgba.end(), texture.pixels.begin() + static_cast<std::ptrdiff_t>(i)))
            return false;
    return !texture.pixels.empty();
}

TEST_F(DebugBitmapPreview, ThePixelsAreShownAndFollowAChange) {
    DisplayObject picture;
    std::string texture_name;
    with_ctx([&](UpdateContext& ctx) {
        picture = named(ctx, "picture");
        texture_name = "bitmap-" + pennon_core::identity_text(picture.gc().header()->payload());
    });
    const auto name = open_window_on(picture, pennon_core::Panel::KindSpecific);
    // Closed at first: no texture.
    EXPECT_EQ(textures->find(texture_name), nullptr);
    ASSERT_TRUE(click_item(name, item_id(name, {"Preview"})));
    frame();
    const PlainTexture* texture = textures->find(texture_name);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 16u);
    EXPECT_EQ(texture->height, 8u);
    EXPECT_TRUE(all_pixels(*texture, {0x33, 0x66, 0x99, 0xff}));
    frame();
    EXPECT_EQ(texture->fills, 1u);

    with_ctx([&](UpdateContext& ctx) {
        pennon_bitmap::fill_rect(ctx.renderer, pennon_display::bitmap_data_of(picture), {0, 0, 16, 8}, 0xffff8000u);
    });
    frame();
    texture = textures->find(texture_name);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(all_pixels(*texture, {0xff, 0x80, 0x00, 0xff}));

    // Disposed: no pixels to show, and the texture goes.
    with_ctx([&](UpdateContext&) { pennon_display::bitmap_data_of(picture).raw().dispose(); });
    frame();
    EXPECT_EQ(textures->find(texture_name), nullptr);

    ASSERT_TRUE(click_item(name, item_id(name, {"Preview"})));
    frame();
    EXPECT_EQ(textures->find(texture_name), nullptr);
}

}  // namespace
}  // namespace pennon_debug_ui::bitmap_preview_test
