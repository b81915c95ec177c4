#pragma once
// Test support for the dialogs: preferences over a temporary configuration
// folder, the frame's texts, and clicks into headless GUI frames.
#include "desktop/global_preferences.hpp"
#include "desktop/gui/dialogs/dialog_ui.hpp"
#include "desktop/gui/locale/text.hpp"
#include "desktop/gui/tests/gui_frames.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <filesystem>
#include <memory>
#include <string>

namespace pennon_gui::testing {

inline std::shared_ptr<const pennon_desktop::GlobalPreferences> load_preferences(const std::filesystem::path& config) {
    pennon_desktop::Opt opt;
    opt.config = config;
    auto loaded = pennon_desktop::GlobalPreferences::load(opt);
    if (!loaded) return nullptr;
    return std::make_shared<const pennon_desktop::GlobalPreferences>(std::move(*loaded));
}

// The catalogue's texts in one language.
struct DialogTexts {
    pennon_desktop::LanguageIdentifier language;
    TextLookup lookup = [](const pennon_desktop::LanguageIdentifier& l, std::string_view id) {
        return locale::text(l, id);
    };
    explicit DialogTexts(std::string_view tag = "en-US") : language(*pennon_desktop::LanguageIdentifier::parse(tag)) {}
    DialogUi ui() const { return DialogUi{language, lookup}; }
};

// The dialog window's caption as drawn last, found by its kind's id.
inline std::string window_caption(std::string_view id) {
    const std::string name = "###" + std::string(id);
    ImGuiWindow* window = ImGui::FindWindowByName(name.c_str());
    if (!window) return {};
    std::string full = window->Name;
    return full.substr(0, full.find("###"));
}

inline ImRect dialog_rect(std::string_view id) {
    const std::string name = "###" + std::string(id);
    ImGuiWindow* window = ImGui::FindWindowByName(name.c_str());
    return window ? window->Rect() : ImRect();
}

// A press and release at the point, each in a frame of its own.
template <class Draw>
void click_at(GuiFrames& frames, ImVec2 at, Draw&& draw) {
    const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
    frames.glue->on_event(mouse(SDL_MOUSEMOTION, x, y));
    frames.frame({}, draw);
    frames.glue->on_event(mouse(SDL_MOUSEBUTTONDOWN, x, y));
    frames.frame({}, draw);
    frames.glue->on_event(mouse(SDL_MOUSEBUTTONUP, x, y));
    frames.frame({}, draw);
}

}  // namespace pennon_gui::testing
