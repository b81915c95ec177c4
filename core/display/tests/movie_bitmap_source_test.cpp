// BitmapData made from library bitmaps: an ImageMagick JPEG decoded again
// after its pixels were let go, and the transparency of data that doesn't decode.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/bitmap/pixel_ops.hpp"
#include "core/display/movie_bitmap_source.hpp"
#include "render/backend.hpp"

namespace pennon_display::movie_bitmap_source_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A missing file is recorded as a failure but doesn't stop the test: the function returns a value,
// so a fatal ASSERT can't be used here, and the caller gets an empty buffer.
std::shared_ptr<const Bytes> fixture(const std::string& name) {
    std::ifstream f(std::filesystem::path(DISPLAY_FIXTURES) / name, std::ios::binary);
    EXPECT_TRUE(f.good()) << name;
    return std::make_shared<const Bytes>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The alpha plane reuses the image's own slice, since the cases below ask whether a plane is
// present and not what it holds. The size 4 by 3 is stated here and not read from the data.
std::shared_ptr<const CompressedBitmap> jpeg_tag(std::shared_ptr<const Bytes> data, bool alpha = false) {
    const SwfSlice slice{data, 10, 0, data->size()};
    return std::make_shared<const CompressedBitmap>(
        CompressedBitmap::Jpeg{slice, alpha ? std::optional<SwfSlice>(slice) : std::nullopt, 4, 3});
}

TEST(MovieBitmapSource, LetGoPixelsDecodeAgainToTheSameColours) {
    const auto jpeg = fixture("opaque.jpg");
    auto bitmap = CompressedBitmap::from_jpeg({jpeg, 10, 0, jpeg->size()}, std::nullopt);
    ASSERT_TRUE(bitmap);
    auto bd = bitmap_data_from_library(std::make_shared<const CompressedBitmap>(*bitmap), std::nullopt);
    EXPECT_FALSE(bd->transparency());
    ASSERT_EQ(bd->pixels().size(), std::size_t{13} * 7);
    pennon_render::NullRenderer r({1, 1, 1.0});
    std::vector<std::uint32_t> before;
    // Walks the 13 by 7 image row by row, so i = 14 is the pixel at (1, 1). Must run before the
    // release, as these colours are what the second decode is compared with.
    for (std::uint32_t i = 0; i < 13 * 7; ++i) before.push_back(pennon_bitmap::get_pixel32(r, bd, i % 13, i / 13));
    EXPECT_EQ(bd->release_source_pixels(1).second, 0u) << "read since the last look";
    // Nothing has read a pixel since the call above, so this one frees them and reports 13 * 7 * 4
    // = 364 bytes, four for each pixel.
    ASSERT_EQ(bd->release_source_pixels(1).second, std::uint64_t{13} * 7 * 4);
    ASSERT_TRUE(bd->pixels().empty());
    for (std::uint32_t i = 0; i < 13 * 7; ++i)
        EXPECT_EQ(pennon_bitmap::get_pixel32(r, bd, i % 13, i / 13), before[i]) << i;
}

TEST(MovieBitmapSource, UndecodableDataIsTransparentByItsFormat) {
    // The buffer ends with the header and holds no image data, so it can't decode. The colour type
    // is the one byte that differs between the PNG cases.
    auto png_header = [](std::uint8_t colour_type) {
        Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
        b.insert(b.end(), {0, 0, 0, 4, 0, 0, 0, 3, 8, colour_type, 0, 0, 0});
        return std::make_shared<const Bytes>(b);
    };
    const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 2, 3};
    const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3};
    struct Case {
        const char* what;
        std::shared_ptr<const CompressedBitmap> bitmap;
        bool transparent;
    } cases[] = {
        {"GIF", jpeg_tag(std::make_shared<const Bytes>(gif)), true},
        {"PNG RGBA", jpeg_tag(png_header(6)), true},
        {"PNG grey with alpha", jpeg_tag(png_header(4)), true},
        {"PNG RGB", jpeg_tag(png_header(2)), false},
        {"JPEG", jpeg_tag(std::make_shared<const Bytes>(jpeg)), false},
        {"JPEG with an alpha plane", jpeg_tag(std::make_shared<const Bytes>(jpeg), true), true},
        {"other data", jpeg_tag(std::make_shared<const Bytes>(Bytes{1, 2, 3, 4})), false},
    };
    for (const auto& c : cases) {
        auto bd = bitmap_data_from_library(c.bitmap, std::nullopt);
        EXPECT_EQ(bd->transparency(), c.transparent) << c.what;
        // With no pixels decoded, the width of 4 can come from nothing but the size stated in
        // jpeg_tag.
        EXPECT_EQ(bd->width(), 4u) << c.what;
        EXPECT_TRUE(bd->pixels().empty()) << c.what;
        // An explicit false wins over the format, even in the cases where the format alone gives
        // true.
        EXPECT_FALSE(bitmap_data_from_library(c.bitmap, false)->transparency()) << c.what;
    }
}

}  // namespace
}  // namespace pennon_display::movie_bitmap_source_test
