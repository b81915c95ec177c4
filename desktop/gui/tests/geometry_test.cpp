// The band above the movie, and window positions in movie coordinates and back.
#include "desktop/gui/controller/geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pennon_gui::geometry_test {
namespace {

TEST(GuiGeometry, BandIsTheTabBarAloneWithTheMenuBarHidden) {
    struct Case {
        BandState band;
        double scale;
        double offset;
    };
    const Case cases[] = {
        {{false, true, true}, 2.0, 48},
        {{true, true, true}, 2.0, 48},
        {{false, true, false}, 2.0, 0},
        {{false, false, false}, 1.0, 24},
        {{false, false, true}, 1.0, 48},
        {{true, false, false}, 1.0, 0},
        // Halves away from zero.
        {{false, true, true}, 1.25, 30},
        {{false, true, true}, 1.0625, 26},
    };
    for (const auto& c : cases) {
        const double offset = height_offset(c.band, c.scale);
        EXPECT_EQ(offset, c.offset) << c.band.fullscreen << c.band.menu_bar_hidden << c.band.has_tabs << " " << c.scale;
        EXPECT_EQ(offset, std::floor(offset));
    }
    // 25.5 rounds up to 26.
    EXPECT_EQ(height_offset({false, true, true}, 25.5 / 24), 26);
}

TEST(GuiGeometry, WindowPositionsFollowThePlacement) {
    // No placement: only the band comes off.
    EXPECT_EQ(window_to_movie_position(std::nullopt, 800, 600, 24, 100, 124), std::make_pair(100.0, 100.0));
    // The right half of a 1000-wide window shows a 250 x 288 movie below a 24-pixel band.
    const Placement right_half{0.5, 1.0, 250, 288};
    EXPECT_EQ(window_to_movie_position(right_half, 1000, 600, 24, 700, 312), std::make_pair(100.0, 144.0));
    // A column 0 pixels wide: x is not scaled.
    const Placement empty_column{0.5, 0.5, 250, 288};
    EXPECT_EQ(window_to_movie_position(empty_column, 1000, 600, 24, 700, 24).first, 200.0);
    // A band taller than the window: y is not scaled.
    EXPECT_EQ(window_to_movie_position(right_half, 1000, 20, 24, 700, 30).second, 6.0);
}

TEST(GuiGeometry, ImeAreaIsTheInverseMappingRoundedAndSaturated) {
    const Placement right_half{0.5, 1.0, 250, 288};
    const auto area = ime_cursor_area(right_half, 1000, 600, 24, 100, 144, 10, 12);
    EXPECT_EQ(area.x, 700);
    EXPECT_EQ(area.y, 312);
    EXPECT_EQ(area.width, 20u);
    EXPECT_EQ(area.height, 24u);
    const auto odd = ime_cursor_area(std::nullopt, 800, 600, 0, std::nan(""), -1e12, -5, 1e12);
    EXPECT_EQ(odd.x, 0);
    EXPECT_EQ(odd.y, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(odd.width, 0u);
    EXPECT_EQ(odd.height, std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(ime_cursor_area(std::nullopt, 800, 600, 0, 2.5, -2.5, 0, 0).x, 3);
    EXPECT_EQ(ime_cursor_area(std::nullopt, 800, 600, 0, 2.5, -2.5, 0, 0).y, -3);
}

}  // namespace
}  // namespace pennon_gui::geometry_test
