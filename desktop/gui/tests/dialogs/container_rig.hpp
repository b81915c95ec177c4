#pragma once
// Test support: the window's dialogs in headless GUI frames. It tells which
// dialog windows a frame drew and the texts they drew (the toolkit's own
// text log), finds a button by its id by moving the pointer over the window
// until the toolkit says it hovers it, and clicks it.
#include "base/oneshot.hpp"
#include "desktop/gui/dialogs/dialogs.hpp"
#include "desktop/gui/locale/text.hpp"
#include "desktop/gui/tests/gui_frames.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pennon_gui::testing {

using pennon_desktop::host::Answer;

// What a requester waiting on an answer slot has got so far: nothing yet, an
// answer, or the slot closed without one.
enum class Got { Nothing, Allow, Refuse, Closed };

template <class T>
Got got(pennon::Receiver<T>& rx, std::optional<Got>& seen) {
    if (seen) return *seen;
    auto p = rx.poll(pennon::Waker());
    if (p.is_pending()) return Got::Nothing;
    auto v = p.take();
    seen = !v ? Got::Closed : (*v == Answer::Allow ? Got::Allow : Got::Refuse);
    return *seen;
}

// A requester's side of one question: the slot's receiver and what came.
struct Asker {
    pennon::Receiver<Answer> rx;
    std::optional<Got> seen;
    Got answer() { return got(rx, seen); }
};

inline std::pair<pennon::Sender<Answer>, Asker> ask() {
    auto [tx, rx] = pennon::oneshot<Answer>();
    return {std::move(tx), Asker{std::move(rx), std::nullopt}};
}

struct WindowTextRig {
    GuiFrames frames;
    pennon_desktop::LanguageIdentifier language;
    TextLookup text = [](const pennon_desktop::LanguageIdentifier& l, std::string_view id) {
        return locale::text(l, id);
    };
    // The texts of the first window the last frame drew (the toolkit ends its
    // text log with every window), one a line.
    std::string drawn;
    std::function<void(const DialogUi&)> content;

    WindowTextRig() { ImGui::GetIO().IniFilename = nullptr; }

    // One frame with `draw` inside it, with the toolkit logging every text
    // drawn. A window that sizes to its contents draws nothing in the frame
    // it appears: texts are read from its second frame on.
    void frame(const std::function<void(const DialogUi&)>& draw) {
        const DialogUi ui{language, text};
        // The toolkit's text log ends in the clipboard: it is caught there.
        ImGuiIO& io = ImGui::GetIO();
        const auto set_clipboard = io.SetClipboardTextFn;
        void* const clipboard_data = io.ClipboardUserData;
        io.ClipboardUserData = &drawn;
        io.SetClipboardTextFn = [](void* to, const char* text) { *static_cast<std::string*>(to) = text; };
        drawn.clear();
        frames.frame({}, [&] {
            ImGui::LogToClipboard();
            draw(ui);
            ImGui::LogFinish();
        });
        io.SetClipboardTextFn = set_clipboard;
        io.ClipboardUserData = clipboard_data;
    }

    // Whether the last frame drew the dialog window of that kind.
    static bool shown(std::string_view kind) {
        const std::string name = "###" + std::string(kind);
        const ImGuiWindow* w = ImGui::FindWindowByName(name.c_str());
        return w != nullptr && w->Active;
    }
    static std::string title(std::string_view kind) {
        const std::string name = "###" + std::string(kind);
        const ImGuiWindow* w = ImGui::FindWindowByName(name.c_str());
        if (w == nullptr) return {};
        std::string full = w->Name;
        return full.substr(0, full.find("###"));
    }
    bool drew(std::string_view text_part) const { return drawn.find(text_part) != std::string::npos; }

    // Moves the pointer over the window until the toolkit hovers the item of
    // that id ("###ok" for a button, "#CLOSE" for the title bar's close
    // button); false when no point of the window hovers it.
    bool hover(std::string_view kind, std::string_view item, const std::function<void(const DialogUi&)>& draw) {
        const std::string name = "###" + std::string(kind);
        ImGuiWindow* w = ImGui::FindWindowByName(name.c_str());
        if (w == nullptr) return false;
        frame(draw);  // a window that has just appeared gets its size in its second frame
        const ImGuiID id = w->GetID(std::string(item).c_str());
        const ImVec2 from = w->Pos, size = w->Size;
        // Buttons sit in the bottom row, the close button in the title bar.
        const bool top_down = item == "#CLOSE";
        for (float k = 2; k < size.y; k += 4)
            for (float x = from.x + size.x - 2; x > from.x; x -= 6) {
                const float y = top_down ? from.y + k : from.y + size.y - k;
                frames.glue->on_event(mouse(SDL_MOUSEMOTION, static_cast<int>(x), static_cast<int>(y)));
                frame(draw);
                if (ImGui::GetHoveredID() == id) {
                    at_x = static_cast<int>(x);
                    at_y = static_cast<int>(y);
                    return true;
                }
            }
        return false;
    }
    // Clicks the item; the frame of the release is the last one drawn.
    void click(std::string_view kind, std::string_view item, const std::function<void(const DialogUi&)>& draw) {
        ASSERT_TRUE(hover(kind, item, draw)) << "no " << item << " in " << kind;
        frames.glue->on_event(mouse(SDL_MOUSEBUTTONDOWN, at_x, at_y));
        frame(draw);
        frames.glue->on_event(mouse(SDL_MOUSEBUTTONUP, at_x, at_y));
        frame(draw);
    }
    int at_x = 0, at_y = 0;
};

// The container in headless frames, with a main player of none.
struct ContainerRig : WindowTextRig {
    std::shared_ptr<pennon_desktop::EventQueue> queue = std::make_shared<pennon_desktop::EventQueue>();
    Dialogs dialogs{nullptr, pennon_desktop::EventLoopProxy(queue), std::nullopt};
    std::function<void(const DialogUi&)> pass = [this](const DialogUi& ui) { dialogs.show(ui, nullptr); };

    void frame() { WindowTextRig::frame(pass); }
    void frames_n(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void click(std::string_view kind, std::string_view item) { WindowTextRig::click(kind, item, pass); }
};

}  // namespace pennon_gui::testing
