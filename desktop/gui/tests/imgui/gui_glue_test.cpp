// A click or a key press whose release comes in the same frame as its press:
// the release is held for the next frame, and that frame is asked for.
#include "desktop/gui/imgui/gui_glue.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <vector>

namespace pennon_gui::gui_glue_test {
namespace {

SDL_Event button(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 80;
    return e;
}

SDL_Event key(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = SDL_SCANCODE_RETURN;
    e.key.keysym.sym = SDLK_RETURN;
    return e;
}

struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    bool asks_next_frame;
};

TEST(GuiGlue, AReleaseHeldForTheNextFrameAsksForThatFrame) {
    const Case cases[] = {
        {"click in one frame", {button(SDL_MOUSEBUTTONDOWN), button(SDL_MOUSEBUTTONUP)}, true},
        {"key tap in one frame", {key(SDL_KEYDOWN), key(SDL_KEYUP)}, true},
        {"press alone", {button(SDL_MOUSEBUTTONDOWN)}, false},
        {"nothing", {}, false},
    };
    for (const auto& c : cases) {
        ImGuiContext* context = ImGui::CreateContext();
        {
            GuiGlue glue(context, 8192);
            ImGui::SetCurrentContext(context);
            unsigned char* pixels;
            int w, h;
            ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
            for (const auto& e : c.events) (void)glue.on_event(e);
            glue.begin_frame(glue.take_input(800, 600, 1.0f));
            EXPECT_EQ(glue.requests().repaint, c.asks_next_frame) << c.name;
            const bool held = c.asks_next_frame;
            if (!c.events.empty() && c.events.front().type == SDL_MOUSEBUTTONDOWN) {
                EXPECT_TRUE(ImGui::GetIO().MouseDown[0]) << c.name;
            }
            ImGui::NewFrame();
            ImGui::Render();
            // The asked-for frame, with no new input, ends the click or the tap.
            glue.begin_frame(glue.take_input(800, 600, 1.0f));
            EXPECT_FALSE(glue.requests().repaint) << c.name;
            if (held) {
                EXPECT_FALSE(ImGui::GetIO().MouseDown[0]) << c.name;
                EXPECT_FALSE(ImGui::GetIO().KeysDown[SDL_SCANCODE_RETURN]) << c.name;
            }
            ImGui::NewFrame();
            ImGui::Render();
        }
        ImGui::DestroyContext(context);
    }
}

}  // namespace
}  // namespace pennon_gui::gui_glue_test
