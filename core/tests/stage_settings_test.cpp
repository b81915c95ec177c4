/*
 * Checks how the stage settings turn a viewport and a movie size into matrices, a stage size and
 * visible bounds. Each test starts from a `View`, changes the settings or the viewport, calls
 * `build_matrices` and reads the results back from the stage. Those results are stored by that
 * call, so it must follow every change. Scales are plain factors, while offsets and bounds are in
 * twips, 20 to a pixel.
 */
#include <gtest/gtest.h>

#include "core/stage/stage_settings.hpp"
#include "render/backend.hpp"

namespace pennon_core::stage_settings_test {
namespace {

using swf::Twips;

// A 550 x 400 movie in an 1100 x 1000 viewport: the width allows a scale of 2 and the height 2.5.
// The scale modes therefore give results that can be told apart.
struct View {
    StageSettings stage;
    pennon_render::NullRenderer renderer{{1100, 1000, 1.0}};
    View() {
        stage.movie_width = 550;
        stage.movie_height = 400;
    }
};

// ShowAll uses the smaller scale, so the picture is 800 pixels high and 200 pixels, or 4000 twips,
// remain. Centring puts half of them above, TOP none and BOTTOM all. TOP wins when both are set,
// while LEFT with RIGHT leaves the vertical centring alone.
TEST(StageSettings, ShowAllFitsTheMovieAndAlignsItsMargin) {
    struct Case {
        std::uint8_t align;
        std::int32_t ty;
    };
    // 550 x 400 in 1100 x 1000: scale 2, 200 px of vertical margin.
    const Case cases[] = {{0, 2000},
                          {StageAlign::TOP, 0},
                          {StageAlign::BOTTOM, 4000},
                          {StageAlign::TOP | StageAlign::BOTTOM, 0},
                          {StageAlign::LEFT | StageAlign::RIGHT, 2000}};
    for (const Case& c : cases) {
        View v;
        v.stage.align.bits = c.align;
        // The result tells of a stage resize to report. In ShowAll the stage keeps the movie's
        // size, so there is none.
        EXPECT_FALSE(v.stage.build_matrices(v.renderer));
        const auto& m = v.stage.viewport_matrix;
        EXPECT_EQ(m.a, 2.0f);
        EXPECT_EQ(m.d, 2.0f);
        EXPECT_EQ(m.tx.get(), 0);
        EXPECT_EQ(m.ty.get(), c.ty) << int(c.align);
        EXPECT_EQ(v.stage.stage_width, 550u);
        EXPECT_EQ(v.stage.stage_height, 400u);
    }
    View v;
    v.stage.build_matrices(v.renderer);
    // The viewport shows y from -50 to 450 px of movie space.
    EXPECT_EQ(v.stage.view_bounds, (swf::Rectangle<Twips>{Twips{0}, Twips{11000}, Twips{-1000}, Twips{9000}}));
}

TEST(StageSettings, TheMovieFrameOriginMovesTheViewMatrixAndBounds) {
    View v;
    v.stage.frame_x_min = Twips{200};
    v.stage.frame_y_min = Twips{-100};
    v.stage.build_matrices(v.renderer);
    // The origin is scaled and subtracted: -200 x 2 = -400 here, and 100 x 2 = 200 added to the
    // margin of 2000 below.
    EXPECT_EQ(v.stage.view_matrix.tx.get(), -400);
    EXPECT_EQ(v.stage.view_matrix.ty.get(), 2000 + 200);
    EXPECT_EQ(v.stage.view_bounds.x_min.get(), 200);
    // The bounds are in movie space, where the margin of 2000 twips at scale 2 is 1000. Starting
    // from the origin at -100, that gives -1100.
    EXPECT_EQ(v.stage.view_bounds.y_min.get(), -1100);
}

// In NoScale the stage is as large as the viewport divided by its scale factor, rounded up: 1001 /
// 2 gives 501 and 1003 / 2 gives 502. A resize is reported when that size changes, so repeating
// the call with the same viewport gives false.
TEST(StageSettings, NoScaleFollowsTheViewportAndReportsResizesOnce) {
    View v;
    v.stage.scale_mode = StageScaleMode::NoScale;
    v.renderer.set_viewport_dimensions({1001, 700, 2.0});
    EXPECT_TRUE(v.stage.build_matrices(v.renderer));
    EXPECT_EQ(v.stage.stage_width, 501u);  // 500.5 goes up
    EXPECT_EQ(v.stage.stage_height, 350u);
    EXPECT_EQ(v.stage.viewport_matrix.a, 2.0f);
    EXPECT_FALSE(v.stage.build_matrices(v.renderer));
    v.renderer.set_viewport_dimensions({1003, 700, 2.0});
    EXPECT_TRUE(v.stage.build_matrices(v.renderer));
    EXPECT_EQ(v.stage.stage_width, 502u);
}

// Each axis gets its own scale, so d stays 1000 / 400 = 2.5 while a follows the width. Even a
// viewport one pixel wide leaves the stage at 550 and reports no resize.
TEST(StageSettings, ExactFitStretchesWithoutResizingTheStage) {
    View v;
    v.stage.scale_mode = StageScaleMode::ExactFit;
    for (std::uint32_t w : {1100u, 300u, 1u}) {
        v.renderer.set_viewport_dimensions({w, 1000, 1.0});
        EXPECT_FALSE(v.stage.build_matrices(v.renderer));
        EXPECT_EQ(v.stage.stage_width, 550u);
        EXPECT_FLOAT_EQ(v.stage.viewport_matrix.a, w / 550.0f);
        EXPECT_FLOAT_EQ(v.stage.viewport_matrix.d, 2.5f);
    }
}

// Fullscreen letterboxing needs one of the two full-screen states. The On setting works in the
// normal state too, but window mode 2 switches it off.
TEST(StageSettings, LetterboxedBoundsAreTheMovieFrame) {
    struct Case {
        Letterbox letterbox;
        StageDisplayState state;
        std::uint8_t window_mode;
        bool letterboxed;
    };
    const Case cases[] = {
        {Letterbox::Fullscreen, StageDisplayState::Normal, 0, false},
        {Letterbox::Fullscreen, StageDisplayState::FullScreen, 0, true},
        {Letterbox::Fullscreen, StageDisplayState::FullScreenInteractive, 0, true},
        {Letterbox::On, StageDisplayState::Normal, 0, true},
        {Letterbox::On, StageDisplayState::Normal, 2, false},
        {Letterbox::Off, StageDisplayState::FullScreen, 0, false},
    };
    for (const Case& c : cases) {
        View v;
        v.stage.letterbox = c.letterbox;
        v.stage.display_state = c.state;
        v.stage.window_mode = c.window_mode;
        v.stage.build_matrices(v.renderer);
        EXPECT_EQ(v.stage.is_letterboxed(), c.letterboxed);
        // Letterboxing cuts the bounds to the movie's frame, so they start at 0. Without it, the
        // 50 pixels above the movie stay visible, which is -1000 twips.
        EXPECT_EQ(v.stage.view_bounds.y_min.get(), c.letterboxed ? 0 : -1000);
    }
}

TEST(StageSettings, AnEmptyMovieGivesDefinedValues) {
    View v;
    v.stage.movie_width = 0;
    v.stage.movie_height = 0;
    v.stage.build_matrices(v.renderer);
    // Infinite scales and NaN offsets: the conversions still give values.
    EXPECT_EQ(v.stage.viewport_matrix.tx.get(), 0);
    EXPECT_EQ(v.stage.viewport_matrix.ty.get(), 0);
    EXPECT_EQ(v.stage.stage_width, 0u);
    EXPECT_EQ(v.stage.view_bounds.x_min.get(), 0);
}

TEST(StageSettings, LetterboxWordsAndHelp) {
    for (Letterbox l : {Letterbox::Off, Letterbox::Fullscreen, Letterbox::On})
        EXPECT_EQ(letterbox_from_name(letterbox_name(l)), l);
    EXPECT_EQ(letterbox_name(Letterbox::Fullscreen), "fullscreen");
    EXPECT_EQ(letterbox_help(Letterbox::On), "The content will always be letterboxed");
    // Names are matched by case: the capital letter makes this an unknown word, which gives an
    // empty result.
    EXPECT_FALSE(letterbox_from_name("On"));
}

}  // namespace
}  // namespace pennon_core::stage_settings_test
