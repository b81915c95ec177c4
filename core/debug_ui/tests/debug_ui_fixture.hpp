#pragma once
// The debug windows over a real player: the haxe test movie in the headless
// harness with the ActionScript 3 machine, and a Dear ImGui context of our
// own whose frames run the player's debug windows.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/avm2/flash/avm2_side.hpp"
#include "core/debug/debug_ui.hpp"
#include "core/debug_ui/debug_windows_impl.hpp"
#include "core/debug_ui/display_handle.hpp"
#include "core/debug_ui/plain_gui_textures.hpp"
#include "core/debug_ui/show_windows.hpp"
#include "core/display/child_container.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"

namespace pennon_debug_ui {
using pennon_core::UpdateContext;
using pennon_display::DisplayObject;
}  // namespace pennon_debug_ui

namespace pennon_debug_ui::testing {

class DebugUiTest : public ::testing::Test {
protected:
    // The movie the test plays: the haxe movie unless a test gives its own.
    virtual std::filesystem::path movie_path() { return std::filesystem::path(DEBUG_UI_FIXTURES) / "DebugMovie.swf"; }
    // Last changes to the player's options: parameters, local loads, an AVM1
    // side, its trace lines.
    virtual void adjust_options(pennon_loading::testing::HeadlessOptions&) {}

    void SetUp() override {
        pennon_loading::testing::HeadlessOptions options;
        options.movie = movie_path();
        options.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
        adjust_options(options);
        auto opened = pennon_loading::testing::Headless::open(options);
        ASSERT_TRUE(opened) << opened.error();
        headless = std::move(*opened);
        headless->step();
        player().set_debug_windows(make_debug_windows(textures));
        gui = ImGui::CreateContext();
        ImGui::SetCurrentContext(gui);
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1280, 1024);
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char* pixels;
        int w, h;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    void TearDown() override {
        if (gui) ImGui::DestroyContext(gui);
        headless.reset();
    }

    pennon_core::Player& player() { return headless->player(); }
    pennon_core::DebugUi& ui() { return player().debug_ui(); }

    // One GUI frame with the player's debug windows; `before` may move the pointer.
    void frame(const std::function<void(ImGuiIO&)>& before = {}) {
        ImGui::SetCurrentContext(gui);
        if (before) before(ImGui::GetIO());
        ImGui::NewFrame();
        player().show_debug_ui(gui, 0.0);
        ImGui::Render();
    }

    // Runs `fn` inside an update.
    void with_ctx(const std::function<void(UpdateContext&)>& fn) {
        player().mutate_with_update_context([&](UpdateContext& ctx) { fn(ctx); });
    }

    // The root clip's child of that name (or the child of `under`).
    static DisplayObject root_clip(UpdateContext& ctx) {
        const auto stage = pennon_display::stage_of(ctx);
        return pennon_display::container_of(*stage)->depth_list.at(0);
    }
    static DisplayObject named(UpdateContext& ctx, const char* name, std::optional<DisplayObject> under = {}) {
        const DisplayObject parent = under ? *under : root_clip(ctx);
        auto found = pennon_display::child_by_name(parent, pennon_wstr::WString::from_utf8(name).as_wstr(), true);
        EXPECT_TRUE(found) << name;
        return *found;
    }

    // The toolkit window of an object, when it was drawn in the last frame.
    ImGuiWindow* drawn_window(const std::string& name) {
        ImGuiWindow* w = ImGui::FindWindowByName(name.c_str());
        return w && w->Active ? w : nullptr;
    }

    // Clicks the close button of a drawn window, placed where the test knows
    // it: press in one frame, release in the next.
    void click_close(const std::string& name) {
        ImGui::SetWindowPos(name.c_str(), ImVec2(100, 100));
        ImGui::SetWindowSize(name.c_str(), ImVec2(400, 300));
        frame();
        ImGuiWindow* w = ImGui::FindWindowByName(name.c_str());
        const ImGuiStyle& style = ImGui::GetStyle();
        const ImRect bar = w->TitleBarRect();
        const float size = ImGui::GetFontSize();
        const ImVec2 at(bar.Max.x - style.FramePadding.x - size * 0.5f, bar.Min.y + style.FramePadding.y + size * 0.5f);
        frame([&](ImGuiIO& io) {
            io.MousePos = at;
            io.MouseDown[0] = false;
        });
        frame([&](ImGuiIO& io) { io.MouseDown[0] = true; });
        frame([&](ImGuiIO& io) { io.MouseDown[0] = false; });
    }

    // The id of an item under the window's scopes (tables, pushed names),
    // as the toolkit hashes it.
    static ImGuiID item_id(const std::string& window_name, std::initializer_list<const char*> path) {
        ImGuiWindow* w = ImGui::FindWindowByName(window_name.c_str());
        if (!w) return 0;
        ImGuiID seed = w->ID;
        for (const char* part : path) seed = ImHashStr(part, 0, seed);
        return seed;
    }

    // Where the toolkit placed the item in a frame, in screen points: the
    // keyboard focus rests on it for one frame in each of the window's own
    // windows (child windows, table scrollers) in turn, so that the toolkit
    // records the item's rectangle; the focus is given back afterwards.
    std::optional<ImRect> item_rect(const std::string& window_name, ImGuiID id) {
        ImGuiWindow* w = ImGui::FindWindowByName(window_name.c_str());
        if (!w || id == 0) return std::nullopt;
        std::vector<ImGuiWindow*> own;
        for (ImGuiWindow* win : GImGui->Windows)
            if (win == w || win->RootWindow == w) own.push_back(win);
        ImGuiContext& g = *GImGui;
        const auto nav_id = g.NavId;
        const auto nav_window = g.NavWindow;
        const auto nav_layer = g.NavLayer;
        const auto nav_scope = g.NavFocusScopeId;
        std::optional<ImRect> out;
        for (ImGuiWindow* win : own) {
            g.NavId = id;
            g.NavWindow = win;
            frame([&](ImGuiIO& io) { io.MouseDown[0] = false; });
            if (g.NavIdIsAlive && g.NavId == id && g.NavWindow) {
                const ImRect rel = g.NavWindow->NavRectRel[g.NavLayer];
                const ImVec2 at = g.NavWindow->Pos;
                out = ImRect(rel.Min.x + at.x, rel.Min.y + at.y, rel.Max.x + at.x, rel.Max.y + at.y);
                out->ClipWithFull(g.NavWindow->ClipRect);
                break;
            }
        }
        g.NavId = nav_id;
        g.NavWindow = nav_window;
        g.NavLayer = nav_layer;
        g.NavFocusScopeId = nav_scope;
        return out;
    }

    // The first point of the window, in rows of points 3 apart, each point 6
    // apart, at which the pointer hovers the item. The points inside the
    // item's rectangle are tried first, one frame each; only when none of them
    // hovers it does the pointer rest on every point of the window in turn.
    std::optional<ImVec2> find_item(const std::string& window_name, ImGuiID id) {
        ImGuiWindow* w = ImGui::FindWindowByName(window_name.c_str());
        if (!w || id == 0) return std::nullopt;
        const ImRect rect = w->Rect();
        const auto hovers = [&](float x, float y) {
            frame([&](ImGuiIO& io) {
                io.MousePos = ImVec2(x, y);
                io.MouseDown[0] = false;
            });
            return GImGui->HoveredId == id;
        };
        if (const auto item = item_rect(window_name, id)) {
            int tries = 0;
            for (float y = rect.Min.y + 1; y < rect.Max.y && tries < 16; y += 3) {
                if (y < item->Min.y || y >= item->Max.y) continue;
                for (float x = rect.Min.x + 1; x < rect.Max.x && tries < 16; x += 6) {
                    if (x < item->Min.x || x >= item->Max.x) continue;
                    ++tries;
                    if (hovers(x, y)) return ImVec2(x, y);
                }
            }
        }
        for (float y = rect.Min.y + 1; y < rect.Max.y; y += 3)
            for (float x = rect.Min.x + 1; x < rect.Max.x; x += 6)
                if (hovers(x, y)) return ImVec2(x, y);
        return std::nullopt;
    }

    // Finds a point that hovers the item and clicks it there: press in one
    // frame, release in the next; false when no point hovers it.
    bool click_item(const std::string& window_name, ImGuiID id) {
        if (!find_item(window_name, id)) return false;
        frame([&](ImGuiIO& io) { io.MouseDown[0] = true; });
        frame([&](ImGuiIO& io) { io.MouseDown[0] = false; });
        return true;
    }

    // Opens a window for the object on the given panel, placed and sized
    // where the tests can find its items; gives the window's name.
    std::string open_window_on(const DisplayObject& object, pennon_core::Panel panel) {
        std::string name;
        pennon_core::DisplayObjectHandle handle;
        with_ctx([&](UpdateContext& ctx) {
            handle = make_display_handle(ctx, object);
            name = display_window_name(object);
            ui().queue_message(pennon_core::debug_message::OpenDisplayObjectWindow{handle});
        });
        frame();
        ui().display_objects.at(handle).panel = panel;
        frame();
        ImGui::SetWindowPos(name.c_str(), ImVec2(0, 0));
        ImGui::SetWindowSize(name.c_str(), ImVec2(600, 700));
        frame();
        return name;
    }

    ImGuiContext* gui = nullptr;
    // What the windows drew their images with.
    std::shared_ptr<PlainGuiTextures> textures = std::make_shared<PlainGuiTextures>();
    std::unique_ptr<pennon_loading::testing::Headless> headless;
};

}  // namespace pennon_debug_ui::testing
