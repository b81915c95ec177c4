#pragma once
// The class and domain windows over the haxe movie ClassMovie, which loads
// ClassChild into a second application domain: the root's script
// properties by name, the classes of its objects, the toolkit ids of the
// windows' items and frames whose text the toolkit's log records.
#include <fmt/format.h>

#include "core/avm2/flash/avm2_side.hpp"
#include "core/avm2/flash/display_link.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/script_object.hpp"
#include "core/player/gc_root.hpp"
#include "debug_ui_fixture.hpp"
#include "gui_log.hpp"
#include "wstr/ops.hpp"

namespace pennon_debug_ui::testing {

namespace avm2 = pennon_core::avm2;

class ClassUiTest : public DebugUiTest {
protected:
    std::filesystem::path movie_path() override { return std::filesystem::path(DEBUG_UI_FIXTURES) / "ClassMovie.swf"; }
    void adjust_options(pennon_loading::testing::HeadlessOptions& options) override { options.local_loads = true; }
    void SetUp() override {
        DebugUiTest::SetUp();
        // The loader's file arrives at the next step, its scripts run at the one after.
        for (int i = 0; i < 4; ++i) headless->step();
    }

    // The property of the movie's clip "holder", an object of the given kind.
    static avm2::Object root_object(UpdateContext& ctx, const char* name,
                                    avm2::ObjectKind kind = avm2::ObjectKind::ScriptObject) {
        const auto holder = named(ctx, "holder");
        const auto value = ctx.avm2.get_property(ctx, holder.base().avm2_object, name);
        EXPECT_TRUE(value && std::holds_alternative<pennon_gc::GcErased>(*value)) << name;
        return avm2::Object{kind, std::get<pennon_gc::GcErased>(*value).downcast_unchecked<avm2::ScriptObjectData>()};
    }
    // The class of the holder's property.
    static avm2::Class root_class(UpdateContext& ctx, const char* name) {
        return root_object(ctx, name).ptr->instance_class;
    }
    // The domain's classes of that namespace URI and local name.
    static std::vector<avm2::Class> classes_named(avm2::Domain domain, const char* uri, const char* local) {
        std::vector<avm2::Class> out;
        for (const auto& [name, bucket] : domain->classes.map)
            for (const auto& [ns, cls] : bucket)
                if (pennon_wstr::ops::str_eq(name.as_wstr(), pennon_wstr::WString::from_utf8(local).as_wstr()) &&
                    !ns.is_any() &&
                    pennon_wstr::ops::str_eq(ns.uri().as_wstr(), pennon_wstr::WString::from_utf8(uri).as_wstr()))
                    out.push_back(cls);
        return out;
    }
    static avm2::Domain system_domain(UpdateContext& ctx) {
        return pennon_avm2_flash::machine_of(ctx)->cx().builtin_domain;
    }

    // One frame of the player's windows; the text it drew, line by line.
    std::vector<std::string> logged() {
        ImGui::SetCurrentContext(gui);
        return flat_log_lines(logged_frame([&] { player().show_debug_ui(gui, 0.0); }));
    }

    // Ids as the toolkit makes them: names and addresses hashed in turn.
    static ImGuiID hash_name(ImGuiID seed, const std::string& name) { return ImHashStr(name.c_str(), 0, seed); }
    static ImGuiID hash_address(ImGuiID seed, const void* address) {
        return ImHashData(&address, sizeof address, seed);
    }
    // The id of a text button naming `address` under `seed`.
    static ImGuiID text_button_id(ImGuiID seed, const void* address) {
        return hash_name(hash_address(seed, address), "##object");
    }
    static ImGuiID window_id(const std::string& name) {
        ImGuiWindow* w = ImGui::FindWindowByName(name.c_str());
        return w ? w->ID : 0;
    }

    // Clicks the item by sweeping the pointer over the window in strides
    // of a button's height; false when nothing there hovers it.
    bool sweep_click(const std::string& window_name, ImGuiID id) {
        ImGuiWindow* w = ImGui::FindWindowByName(window_name.c_str());
        if (!w || id == 0) return false;
        const ImRect rect = w->Rect();
        for (float x = rect.Min.x + 2; x < std::min(rect.Max.x, rect.Min.x + 160); x += 10) {
            for (float y = rect.Min.y + 2; y < rect.Max.y; y += 6) {
                frame([&](ImGuiIO& io) {
                    io.MousePos = ImVec2(x, y);
                    io.MouseDown[0] = false;
                });
                if (GImGui->HoveredId != id) continue;
                frame([&](ImGuiIO& io) { io.MouseDown[0] = true; });
                frame([&](ImGuiIO& io) { io.MouseDown[0] = false; });
                return true;
            }
        }
        return false;
    }

    // Whether the log holds the line.
    static bool has_line(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    static std::ptrdiff_t line_index(const std::vector<std::string>& lines, const std::string& line) {
        const auto it = std::find(lines.begin(), lines.end(), line);
        return it == lines.end() ? -1 : it - lines.begin();
    }
};

}  // namespace pennon_debug_ui::testing
