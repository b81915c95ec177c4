// The textures seam's contract on the plain textures: a name keeps its
// texture while its version stays, a new version refills it, a frame that
// does not ask for it drops it, and an image short of its size gives none.
#include <gtest/gtest.h>

#include <array>

#include "core/debug_ui/plain_gui_textures.hpp"

namespace pennon_debug_ui::gui_textures_test {
namespace {

const std::array<std::uint8_t, 8> kRedBlue = {255, 0, 0, 255, 0, 0, 128, 128};
const std::array<std::uint8_t, 8> kGreens = {0, 255, 0, 255, 0, 64, 0, 64};

GuiImage two_pixels(const std::array<std::uint8_t, 8>& pixels) { return GuiImage{2, 1, pixels}; }

std::vector<std::uint8_t> bytes_of(const std::array<std::uint8_t, 8>& pixels) { return {pixels.begin(), pixels.end()}; }

TEST(GuiTextures, ANameKeepsItsTextureUntilItsVersionChanges) {
    PlainGuiTextures textures;
    const ImTextureID first = textures.texture("do-preview-0x10", two_pixels(kRedBlue), 1);
    ASSERT_NE(first, nullptr);
    // Same version: the pixels are not read again, even when they differ.
    EXPECT_EQ(textures.texture("do-preview-0x10", two_pixels(kGreens), 1), first);
    ASSERT_NE(textures.find(first), nullptr);
    EXPECT_EQ(textures.find(first)->pixels, bytes_of(kRedBlue));
    EXPECT_EQ(textures.find(first)->fills, 1u);

    // A new version replaces the image under the same id.
    EXPECT_EQ(textures.texture("do-preview-0x10", two_pixels(kGreens), 2), first);
    EXPECT_EQ(textures.find(first)->pixels, bytes_of(kGreens));
    EXPECT_EQ(textures.find(first)->fills, 2u);

    // Another name is another texture.
    const ImTextureID other = textures.texture("do-preview-0x20", two_pixels(kRedBlue), 2);
    EXPECT_NE(other, first);
    EXPECT_EQ(textures.find("do-preview-0x20"), textures.find(other));
    EXPECT_EQ(textures.size(), 2u);
}

TEST(GuiTextures, AFrameThatDoesNotAskForANameDropsIt) {
    PlainGuiTextures textures;
    const ImTextureID kept = textures.texture("kept", two_pixels(kRedBlue), 1);
    const ImTextureID dropped = textures.texture("dropped", two_pixels(kGreens), 1);
    textures.end_frame();
    EXPECT_NE(textures.find(kept), nullptr);
    EXPECT_NE(textures.find(dropped), nullptr);

    EXPECT_EQ(textures.texture("kept", two_pixels(kRedBlue), 1), kept);
    textures.end_frame();
    EXPECT_NE(textures.find(kept), nullptr);
    EXPECT_EQ(textures.find(dropped), nullptr);
    EXPECT_EQ(textures.find("dropped"), nullptr);

    // Asked for again, it is made anew from the image handed over.
    const ImTextureID again = textures.texture("dropped", two_pixels(kGreens), 1);
    ASSERT_NE(textures.find(again), nullptr);
    EXPECT_EQ(textures.find(again)->fills, 1u);
    textures.end_frame();
    textures.end_frame();
    EXPECT_EQ(textures.size(), 0u);
}

TEST(GuiTextures, AnEmptyOrShortImageGivesNoTextureAndDropsTheOldOne) {
    PlainGuiTextures textures;
    const std::array<std::uint8_t, 4> one_pixel = {1, 2, 3, 4};
    struct Case {
        const char* what;
        GuiImage image;
    };
    const Case cases[] = {
        {"no width", GuiImage{0, 1, one_pixel}},
        {"no height", GuiImage{1, 0, one_pixel}},
        {"short of its size", GuiImage{2, 1, one_pixel}},
    };
    for (const auto& c : cases) {
        ASSERT_NE(textures.texture("image", GuiImage{1, 1, one_pixel}, 1), nullptr) << c.what;
        EXPECT_EQ(textures.texture("image", c.image, 2), nullptr) << c.what;
        EXPECT_EQ(textures.find("image"), nullptr) << c.what;
        EXPECT_EQ(textures.size(), 0u) << c.what;
    }
}

}  // namespace
}  // namespace pennon_debug_ui::gui_textures_test
