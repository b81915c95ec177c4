// Movie creation's rules that need no window: the log line and the beside
// mode's clear colour.
#include "desktop/gui/dialogs/volume_controls.hpp"
#include "desktop/gui/movie_creation/create_movie.hpp"

#include <gtest/gtest.h>

namespace pennon_gui::movie_creation_test {
namespace {

TEST(MovieCreationRules, TheOpeningLineNamesTheRootFolderWhenThereIsOne) {
    const auto url = *pennon_url::Url::parse("file:///games/demo.swf");
    // Without a root folder the line ends after the URL, with no trailing "within".
    EXPECT_EQ(opening_line({url, std::nullopt}), "Opening file:///games/demo.swf");
    EXPECT_EQ(opening_line({url, std::filesystem::path("/games")}), "Opening file:///games/demo.swf within /games");
}

TEST(MovieCreationRules, BesideModesRedIsInLinearLightOnAnSrgbSurface) {
    using pennon_webgpu::TextureFormat;
    // An sRGB surface encodes what is written to it, so the red must be given in linear light
    // there: 83/255 is about 0.325, and ((0.325 + 0.055) / 1.055) to the power 2.4 is about
    // 0.0865.
    EXPECT_EQ(beside_clear_color(TextureFormat::Bgra8Unorm), (std::array<double, 4>{83.0 / 255.0, 0, 0, 1}));
    EXPECT_EQ(beside_clear_color(TextureFormat::Bgra8UnormSrgb), (std::array<double, 4>{0.08650046203654976, 0, 0, 1}));
    // A true first field silences whatever the percentage says; otherwise 50 becomes 0.5.
    EXPECT_FLOAT_EQ(volume_of({true, 50.0f}), 0.0f);
    EXPECT_FLOAT_EQ(volume_of({false, 50.0f}), 0.5f);
}

}  // namespace
}  // namespace pennon_gui::movie_creation_test
