#pragma once
// An edit made through the debug windows against the same change made by the
// movie's own script: the edited player and a scripted copy of its movie run
// side by side, and after the edit the next frame of each is drawn and
// compared. The windows are driven as a user would: clicks, drags, menus
// and typing through the toolkit's input.
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/switches.hpp"
#include "debug_ui_fixture.hpp"

namespace pennon_debug_ui::testing {

// One case of a table: what the user does in the windows, and the name of
// the scripted copy's same change.
template <class Fixture>
struct EditCase {
    const char* name;
    std::function<void(Fixture&)> edit;
    // Whether the change shows in the picture (else only in what follows it, such as a Tab key).
    bool changes_picture = true;
    // Given to both players after the edit, before their next frame.
    std::function<void(pennon_core::Player&)> then = {};
};

template <class Fixture>
void PrintTo(const EditCase<Fixture>& c, std::ostream* out) {
    *out << c.name;
}

template <class Fixture>
std::string edit_case_name(const ::testing::TestParamInfo<EditCase<Fixture>>& info) {
    return info.param.name;
}

class EditComparisonTest : public DebugUiTest {
public:
    // The windows driven as a user would (public for the cases' tables).
    using DebugUiTest::item_id;

    // The window of the root's child of that name (the root itself for
    // nullptr), on the panel; tall enough for the text field tab's sections.
    std::string open(const char* child, pennon_core::Panel panel) {
        DisplayObject object;
        with_ctx([&](UpdateContext& ctx) { object = child ? named(ctx, child) : root_clip(ctx); });
        const auto name = open_window_on(object, panel);
        ImGui::SetWindowSize(name.c_str(), ImVec2(600, 1000));
        frame();
        return name;
    }
    void click(const std::string& name, std::initializer_list<const char*> path) {
        ASSERT_TRUE(click_item(name, item_id(name, path))) << *std::rbegin(path);
    }
    // The "HTML Text" section opened, its editor typed over, then "Set".
    void set_html(const char* child, const std::string& text) {
        const auto name = open(child, pennon_core::Panel::KindSpecific);
        click(name, {"HTML Text"});
        ASSERT_TRUE(type_over(name, item_id(name, {"##html"}), text));
        EXPECT_EQ(ui().display_objects.begin()->second.html_text_buffer, text);
        click(name, {"Set"});
    }
    // The root's frame table: the menu's entry (by its place in the list)
    // scrolls to its frame, then that row's "Stop" or "Play" button sends
    // the clip there.
    void goto_from_frame_table(const char* menu, int entry, int frame_number, const char* button) {
        const auto name = open(nullptr, pennon_core::Panel::KindSpecific);
        click(name, {"Frame List"});
        click(name, {"##frames", menu});
        frame();
        const auto popup = open_popup_name();
        ASSERT_FALSE(popup.empty()) << menu;
        ASSERT_TRUE(click_nth_item(popup, entry)) << menu << " " << entry;
        const ImGuiID table = item_id(name, {"##frames"});
        const ImGuiID row = ImHashData(&frame_number, sizeof frame_number, table);
        ASSERT_TRUE(click_item(name, ImHashStr(button, 0, row))) << button << " " << frame_number;
    }
    // Rests the pointer on the window's rows from the top and clicks the
    // n-th item (from 0) that it hovers.
    bool click_nth_item(const std::string& window_name, int n) {
        ImGuiWindow* w = ImGui::FindWindowByName(window_name.c_str());
        if (!w) return false;
        const ImRect rect = w->Rect();
        ImGuiID last = 0;
        int seen = -1;
        for (float y = rect.Min.y + 1; y < rect.Max.y; y += 2) {
            const ImVec2 at(rect.Min.x + 10, y);
            frame([&](ImGuiIO& io) {
                io.MousePos = at;
                io.MouseDown[0] = false;
            });
            const ImGuiID id = GImGui->HoveredId;
            if (id == 0 || id == last) continue;
            last = id;
            if (++seen < n) continue;
            frame([&](ImGuiIO& io) { io.MouseDown[0] = true; });
            frame([&](ImGuiIO& io) { io.MouseDown[0] = false; });
            return true;
        }
        return false;
    }

    // Presses on the item, moves the pointer `dx` points right and lets go.
    bool drag_item(const std::string& window_name, ImGuiID id, float dx) {
        const auto at = find_item(window_name, id);
        if (!at) return false;
        frame([&](ImGuiIO& io) { io.MouseDown[0] = true; });
        frame([&](ImGuiIO& io) { io.MousePos = ImVec2(at->x + dx, at->y); });
        frame([&](ImGuiIO& io) { io.MouseDown[0] = false; });
        return true;
    }
    // Opens a combo box and chooses the entry from its list.
    bool choose(const std::string& window_name, ImGuiID combo, const char* entry) {
        if (!click_item(window_name, combo)) return false;
        // The list takes its size in the frame after it opens.
        frame();
        return click_item("##Combo_00", item_id("##Combo_00", {entry}));
    }
    // The menu that a click opened, as the toolkit names its window.
    static std::string open_popup_name() {
        if (GImGui->OpenPopupStack.empty() || !GImGui->OpenPopupStack.back().Window) return {};
        return GImGui->OpenPopupStack.back().Window->Name;
    }
    // Clicks into a text editor, selects all it holds and types over it.
    bool type_over(const std::string& window_name, ImGuiID editor, const std::string& text) {
        if (!click_item(window_name, editor)) return false;
        ImGuiIO& io = ImGui::GetIO();
        io.KeyMap[ImGuiKey_A] = 'A';
        frame([](ImGuiIO& io) {
            io.KeyCtrl = true;
            io.KeysDown['A'] = true;
        });
        frame([](ImGuiIO& io) {
            io.KeyCtrl = false;
            io.KeysDown['A'] = false;
        });
        frame([&](ImGuiIO& io) { io.AddInputCharactersUTF8(text.c_str()); });
        return true;
    }

protected:
    // The copy's player, opened and stepped as the edited one was.
    void open_copy(const pennon_loading::testing::HeadlessOptions& options) {
        auto opened = pennon_loading::testing::Headless::open(options);
        ASSERT_TRUE(opened) << opened.error();
        copy = std::move(*opened);
        copy->step();
    }
    // The unedited movie, for telling that an edit changed anything.
    void open_plain(const pennon_loading::testing::HeadlessOptions& options) {
        auto opened = pennon_loading::testing::Headless::open(options);
        ASSERT_TRUE(opened) << opened.error();
        plain = std::move(*opened);
        plain->step();
    }

    // The next frame of the edited player, of the copy and of the plain movie
    // (`then` given to each first): the edited one equals the copy's, and
    // differs from the plain one's when the edit shows.
    void expect_next_frame_as_scripted(const std::function<void(pennon_core::Player&)>& then, bool changes_picture,
                                       const std::string& what) {
        for (auto* h : {headless.get(), copy.get(), plain.get()}) {
            if (then) then(h->player());
            h->step();
        }
        const auto edited = headless->render();
        const auto scripted = copy->render();
        const auto unedited = plain->render();
        ASSERT_EQ(edited.size(), scripted.size());
        std::size_t differing = 0;
        std::optional<std::size_t> first;
        for (std::size_t i = 0; i < edited.size(); i += 4)
            for (std::size_t c = 0; c < 4; ++c)
                if (std::abs(int{edited[i + c]} - int{scripted[i + c]}) > 1) {
                    ++differing;
                    if (!first) first = i / 4;
                    break;
                }
        dump(what, edited, scripted);
        EXPECT_EQ(differing, 0u) << what << ": first at (" << (first ? *first % headless->width() : 0) << ", "
                                 << (first ? *first / headless->width() : 0) << ")";
        if (changes_picture) {
            EXPECT_NE(edited, unedited) << what << ": the edit changed nothing on the stage";
        }
    }

    // With PENNON_DEBUG_EDITS_DUMP naming a folder, both pictures of each
    // comparison are written there, for a look.
    void dump(const std::string& what, const std::vector<std::uint8_t>& edited,
              const std::vector<std::uint8_t>& scripted) {
        const char* folder = pennon::read_switch("PENNON_DEBUG_EDITS_DUMP");
        if (!folder) return;
        const std::filesystem::path dir(folder);
        pennon_loading::testing::write_png(dir / (what + "-edited.png"), edited, headless->width(), headless->height());
        pennon_loading::testing::write_png(dir / (what + "-scripted.png"), scripted, headless->width(),
                                           headless->height());
    }

    std::unique_ptr<pennon_loading::testing::Headless> copy, plain;
};

// The Tab key pressed and let go.
inline void press_tab(pennon_core::Player& player) {
    const pennon_core::KeyDescriptor tab{pennon_core::NamedKey::Tab, pennon_core::KeyLocation::Standard,
                                         pennon_core::PhysicalKey::Tab};
    player.handle_event(pennon_core::player_event::KeyDown{tab});
    player.handle_event(pennon_core::player_event::KeyUp{tab});
}

}  // namespace pennon_debug_ui::testing
