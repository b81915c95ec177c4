// The loading spinner's size, place and arc, and its drawing in a GUI frame.
#include "desktop/gui/loading/loading_screen.hpp"
#include "desktop/gui/imgui/gui_glue.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <numbers>

namespace pennon_gui::loading_screen_test {
namespace {

using loading::spinner_at;

TEST(LoadingScreen, DiameterIsEightPercentOfTheFreeHeightWithinItsBounds) {
    struct Case {
        float height;
        double offset;
        float zoom;
        float diameter;
    };
    const Case cases[] = {
        {100, 0, 1, 24},
        {500, 0, 1, 40},
        {1000, 0, 1, 56},
        {500, 0, 2, 28},
        // 48 physical pixels at 2 pixels per point leave 476 points: 38.08.
        {500, 48, 1, 38.08f},
        // A band taller than the window: the floor size.
        {100, 400, 1, 24},
    };
    for (const auto& c : cases) {
        const auto s = spinner_at({0, 0}, {800, c.height}, c.offset, 2.0f, c.zoom, 0);
        EXPECT_NEAR(2 * s.radius, c.diameter, 1e-3) << c.height << " " << c.offset << " " << c.zoom;
        EXPECT_GE(s.stroke, 2.0f);
        EXPECT_NEAR(s.ring_radius, 0.85f * s.radius, 1e-4);
    }
}

TEST(LoadingScreen, CentreLiesBetweenTheMovedTopAndTheBottomEvenPastIt) {
    auto s = spinner_at({0, 0}, {800, 600}, 48, 1.0f, 1, 0);
    EXPECT_FLOAT_EQ(s.centre.x, 400);
    EXPECT_FLOAT_EQ(s.centre.y, (48 + 600) / 2.0f);
    // The top moved below the bottom: still drawn, centred between them.
    s = spinner_at({0, 0}, {800, 100}, 300, 1.0f, 1, 0);
    EXPECT_FLOAT_EQ(s.centre.y, 200);
    EXPECT_FLOAT_EQ(2 * s.radius, 24);
}

TEST(LoadingScreen, ArcStartsAtTheTopAtZeroAndAtTheBottomAfterPointSixSeconds) {
    const auto at_zero = spinner_at({0, 0}, {800, 500}, 0, 1.0f, 1, 0.0);
    const float r = at_zero.ring_radius;
    const auto c = at_zero.centre;
    // y grows downwards: the top is above the centre.
    EXPECT_NEAR(at_zero.arc[0].x, c.x, 1e-3);
    EXPECT_NEAR(at_zero.arc[0].y, c.y - r, 1e-3);
    // 252 degrees clockwise from the top.
    const double end = 0.7 * 2 * std::numbers::pi - std::numbers::pi / 2;
    EXPECT_NEAR(at_zero.arc[31].x, c.x + r * std::cos(end), 1e-3);
    EXPECT_NEAR(at_zero.arc[31].y, c.y + r * std::sin(end), 1e-3);
    // A quarter turn on, the arc begins on the right-hand side.
    const auto quarter = spinner_at({0, 0}, {800, 500}, 0, 1.0f, 1, 0.3);
    EXPECT_NEAR(quarter.arc[0].x, c.x + r, 1e-3);

    const auto at_half = spinner_at({0, 0}, {800, 500}, 0, 1.0f, 1, 0.6);
    EXPECT_NEAR(at_half.arc[0].x, c.x, 1e-3);
    EXPECT_NEAR(at_half.arc[0].y, c.y + r, 1e-3);
    // One whole turn later it is back where it began.
    const auto turned = spinner_at({0, 0}, {800, 500}, 0, 1.0f, 1, 1.2);
    EXPECT_NEAR(turned.arc[0].y, c.y - r, 1e-3);
}

TEST(LoadingScreen, AFrameDrawsOnTheForegroundLayerAndAsksForAnotherFrame) {
    ImGuiContext* context = ImGui::CreateContext();
    {
        GuiGlue glue(context, 8192);
        ImGui::SetCurrentContext(context);
        unsigned char* pixels;
        int w, h;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        auto input = glue.take_input(800, 600, 1.0f);
        glue.begin_frame(input);
        ImGui::NewFrame();
        EXPECT_FALSE(glue.requests().repaint);
        show_loading_screen(context, 0);
        EXPECT_TRUE(glue.requests().repaint);
        ImGui::Render();
        const ImDrawData* data = ImGui::GetDrawData();
        ASSERT_NE(data, nullptr);
        EXPECT_GT(data->TotalVtxCount, 0);
        // Nothing of it is a window: it takes no pointer input.
        EXPECT_FALSE(ImGui::GetIO().WantCaptureMouse);
    }
    ImGui::DestroyContext(context);
}

}  // namespace
}  // namespace pennon_gui::loading_screen_test
