// The text field tab's colour buttons: straight colours to the toolkit's
// premultiplied ones and back by the rounding rules, and a button left
// alone never writes, not even a colour whose alpha hides its channels.
#include <gtest/gtest.h>
#include <imgui.h>

#include "core/debug_ui/color_edit.hpp"

namespace pennon_debug_ui::color_edit_test {
namespace {

TEST(DebugColorEdit, PremultipliedAndBack) {
    struct Case {
        swf::Color straight;
        PremultipliedColor premultiplied;
    };
    const Case cases[] = {
        {{10, 20, 30, 255}, {10, 20, 30, 255}},
        {{200, 100, 50, 0}, {0, 0, 0, 0}},
        // 255 * 128 / 255 = 128; 100 * 128 / 255 = 50.2; 1 * 128 / 255 = 0.50 rounds up.
        {{255, 100, 1, 128}, {128, 50, 1, 128}},
        {{51, 0, 255, 51}, {10, 0, 51, 51}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(premultiplied_color(c.straight), c.premultiplied) << int(c.straight.a);
    }
    // Back: scaled by 255 / alpha, at most 255; alpha 0 and 255 as they are.
    EXPECT_EQ(straight_color({128, 50, 1, 128}), (swf::Color{255, 100, 2, 128}));
    EXPECT_EQ(straight_color({200, 10, 0, 100}), (swf::Color{255, 26, 0, 100}));
    EXPECT_EQ(straight_color({7, 8, 9, 0}), (swf::Color{7, 8, 9, 0}));
    EXPECT_EQ(straight_color({7, 8, 9, 255}), (swf::Color{7, 8, 9, 255}));
}

TEST(DebugColorEdit, AButtonLeftAloneKeepsTheStoredColour) {
    ImGuiContext* context = ImGui::CreateContext();
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(400, 300);
    io.DeltaTime = 1.0f / 60.0f;
    unsigned char* pixels;
    int w, h;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    for (const swf::Color start :
         {swf::Color{200, 100, 50, 0}, swf::Color{255, 100, 1, 128}, swf::Color{3, 2, 1, 255}}) {
        swf::Color color = start;
        for (int frame = 0; frame < 3; ++frame) {
            ImGui::NewFrame();
            ImGui::Begin("colours");
            EXPECT_FALSE(color_edit_button("##colour", color));
            ImGui::End();
            ImGui::Render();
        }
        EXPECT_EQ(color, start);
    }
    ImGui::DestroyContext(context);
}

}  // namespace
}  // namespace pennon_debug_ui::color_edit_test
