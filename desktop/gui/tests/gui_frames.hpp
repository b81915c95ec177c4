#pragma once
// Test support: headless GUI frames through the glue, with SDL events made by hand.
#include "desktop/gui/imgui/gui_glue.hpp"

#include <imgui.h>

#include <functional>
#include <memory>

namespace pennon_gui::testing {

inline SDL_Event key_down(SDL_Keycode key, std::uint16_t mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    e.key.keysym.mod = mod;
    return e;
}

inline SDL_Event mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

// A toolkit context with its glue and a built font atlas.
struct GuiFrames {
    ImGuiContext* context = ImGui::CreateContext();
    std::unique_ptr<GuiGlue> glue = std::make_unique<GuiGlue>(context, 8192);
    std::uint32_t width = 800, height = 600;

    GuiFrames() {
        ImGui::SetCurrentContext(context);
        unsigned char* pixels;
        int w, h;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~GuiFrames() {
        glue.reset();
        ImGui::DestroyContext(context);
    }
    // One frame: `before` sees the input before the toolkit, `content` runs inside the frame.
    const ImDrawData& frame(const std::function<void(GuiInput&)>& before, const std::function<void()>& content) {
        auto input = glue->take_input(width, height, 1.0f);
        if (before) before(input);
        glue->begin_frame(input);
        ImGui::NewFrame();
        if (content) content();
        ImGui::Render();
        return *ImGui::GetDrawData();
    }
};

}  // namespace pennon_gui::testing
