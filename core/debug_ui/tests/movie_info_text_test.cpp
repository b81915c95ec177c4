// The Information grid's texts: pixels and frame rates in their shortest
// decimal form, and the flags in the window's own order.
#include "core/debug_ui/movie_info_text.hpp"

#include <gtest/gtest.h>

namespace pennon_debug_ui::movie_info_text_test {
namespace {

// Rectangles hold twips, 20 to the pixel, and rates are fixed point with 256 to the whole; whole
// results must print with no point or trailing zeros.
TEST(MovieInfoText, SizesAndRatesInShortestDecimals) {
    const auto rect = [](int x0, int x1, int y0, int y1) {
        return swf::Rectangle<swf::Twips>{swf::Twips{x0}, swf::Twips{x1}, swf::Twips{y0}, swf::Twips{y1}};
    };
    EXPECT_EQ(movie_stage_size_text(rect(0, 11000, 0, 8000)), "550 x 400");
    // The text gives the span, not the far corner: (750 - 200) / 20 is 27.5 and (0 - -10) / 20 is
    // 0.5.
    EXPECT_EQ(movie_stage_size_text(rect(200, 750, -10, 0)), "27.5 x 0.5");
    EXPECT_EQ(movie_stage_size_text(rect(0, 1, 0, 0)), "0.05 x 0");
    EXPECT_EQ(movie_frame_rate_text(swf::Fixed8::from_bits(24 * 256)), "24");
    EXPECT_EQ(movie_frame_rate_text(swf::Fixed8::from_bits(30 * 256 + 128)), "30.5");
    EXPECT_EQ(movie_frame_rate_text(swf::Fixed8::from_bits(1)), "0.00390625");
}

TEST(MovieInfoText, FlagsInTheWindowsOrder) {
    using F = swf::FileAttributes;
    EXPECT_TRUE(movie_flag_labels(F{0}).empty());
    const auto all = movie_flag_labels(F{F::ALL});
    // A wrong count stops the test here, since the loop below indexes the five entries of order by
    // the same i.
    ASSERT_EQ(all.size(), 5u);
    const char* order[] = {"Uses Actionscript 3", "Has XMP Metadata", "Use Direct Blit", "Use GPU",
                           "Use Network Sandbox"};
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_STREQ(all[i], order[i]);
    // The bits are named in the reverse of the expected order, so the order has to come from the
    // function.
    const auto two = movie_flag_labels(F{F::USE_GPU | F::USE_DIRECT_BLIT});
    ASSERT_EQ(two.size(), 2u);
    EXPECT_STREQ(two[0], "Use Direct Blit");
    EXPECT_STREQ(two[1], "Use GPU");
}

}  // namespace
}  // namespace pennon_debug_ui::movie_info_text_test
