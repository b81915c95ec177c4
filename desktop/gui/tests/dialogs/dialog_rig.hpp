#pragma once
// Test support: a dialog drawn in headless GUI frames, clicked where it drew
// its named controls and typed into as SDL hands typed text over.
#include "desktop/gui/dialogs/dialog_ui.hpp"
#include "desktop/gui/dialogs/shown_items.hpp"
#include "desktop/gui/locale/text.hpp"
#include "desktop/gui/tests/gui_frames.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace pennon_gui::testing {

struct DialogRig {
    GuiFrames frames;
    pennon_desktop::LanguageIdentifier language;
    TextLookup lookup = [](const pennon_desktop::LanguageIdentifier& l, std::string_view id) {
        return locale::text(l, id);
    };
    DialogUi ui{language, lookup};
    // Draws the dialog; false once it asks to close.
    std::function<bool()> draw;
    std::function<const ShownItems&()> shown;
    bool open = true;

    void frame() {
        frames.frame({}, [&] {
            if (open) open = draw();
        });
    }
    void frames_n(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void click_at(ImVec2 at) {
        const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
        frames.glue->on_event(mouse(SDL_MOUSEMOTION, x, y));
        frame();
        frames.glue->on_event(mouse(SDL_MOUSEBUTTONDOWN, x, y));
        frame();
        frames.glue->on_event(mouse(SDL_MOUSEBUTTONUP, x, y));
        frame();
        // A popup opened by the click finds its place in the frame after.
        frame();
    }
    // Clicks a named control of the last frame; false when it wasn't drawn.
    bool click(std::string_view name, float dx = 0) {
        auto r = shown().find(name);
        if (!r) return false;
        ImVec2 at = r->centre();
        if (dx != 0) at.x = r->left + dx;
        click_at(at);
        return true;
    }
    // Everything in the focused box goes.
    void clear_text() {
        key(SDL_SCANCODE_END);
        for (int i = 0; i < 64; ++i) key(SDL_SCANCODE_BACKSPACE);
    }
    void type(const std::string& text) {
        for (std::size_t at = 0; at < text.size();) {
            // Pieces end on character boundaries, as SDL's do.
            std::size_t n = std::min<std::size_t>(16, text.size() - at);
            while (n > 0 && at + n < text.size() && (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80) --n;
            SDL_Event e{};
            e.type = SDL_TEXTINPUT;
            std::copy(text.begin() + static_cast<std::ptrdiff_t>(at),
                      text.begin() + static_cast<std::ptrdiff_t>(at + n), e.text.text);
            frames.glue->on_event(e);
            at += n;
        }
        frames_n(2);
    }
    // By scancode: without SDL's video the key map is empty.
    void key(SDL_Scancode k) {
        SDL_Event down{};
        down.type = SDL_KEYDOWN;
        down.key.keysym.scancode = k;
        frames.glue->on_event(down);
        frame();
        SDL_Event up = down;
        up.type = SDL_KEYUP;
        frames.glue->on_event(up);
        frame();
    }
};

}  // namespace pennon_gui::testing
