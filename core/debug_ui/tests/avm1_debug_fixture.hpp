#pragma once
// The debug windows over the AVM1 test movie: the player with the AVM1 side,
// the movie's trace lines kept, and the ids of the AVM1 object window's
// items as the window makes them.
#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "avm1_debug_movie.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/player_side.hpp"
#include "core/avm1/script_values.hpp"
#include "core/avm1/value.hpp"
#include "core/common/avm_string.hpp"
#include "core/debug_ui/avm1_handle.hpp"
#include "core/debug_ui/avm1_keys.hpp"
#include "core/debug_ui/avm1_windows.hpp"
#include "debug_ui_fixture.hpp"
#include "testlib/files/temp_folder.hpp"

namespace pennon_debug_ui::testing {

using pennon_core::avm1::Activation;
using pennon_core::avm1::Object;
using pennon_core::avm1::Value;

class Avm1DebugUiTest : public DebugUiTest {
protected:
    std::filesystem::path movie_path() override {
        const auto path = folder.path / "Avm1DebugMovie.swf";
        const auto bytes = avm1_debug_movie();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    void adjust_options(pennon_loading::testing::HeadlessOptions& options) override {
        options.avm1 = [] { return std::make_unique<pennon_core::avm1::PlayerAvm1Side>(); };
        options.trace = [this](std::string_view line) { traces.emplace_back(line); };
    }

    // Runs `fn` with an activation like the windows' own, inside an update.
    void with_activation(const std::function<void(UpdateContext&, Activation&)>& fn) {
        with_ctx([&](UpdateContext& ctx) {
            auto& side = dynamic_cast<pennon_core::avm1::PlayerAvm1Side&>(ctx.avm1);
            side.with_outside_activation(ctx, "Test", pennon_display::stage_of(ctx)->erase(),
                                         [&](Activation& a) { fn(ctx, a); });
        });
    }
    static Object root_object(UpdateContext& ctx) {
        return pennon_core::avm1::object_of(root_clip(ctx).base().avm1_object);
    }
    static Value member(Activation& a, Object o, const char* name) {
        auto got = o.get(pennon_common::avm_string::AvmString::new_utf8(a.gc(), name), a);
        EXPECT_TRUE(got) << name;
        return got ? *got : Value();
    }
    // The object in `inspect.<name>`, or `inspect` itself.
    static Object inspected(Activation& a, UpdateContext& ctx, const char* name = nullptr) {
        const Value inspect = member(a, root_object(ctx), "inspect");
        EXPECT_TRUE(inspect.is_object());
        if (!name) return inspect.get_object();
        const Value v = member(a, inspect.get_object(), name);
        EXPECT_TRUE(v.is_object()) << name;
        return v.get_object();
    }

    // Opens the window of `inspect` (or of one of its object values) with
    // the filter set, placed where the item searches look; gives its name.
    std::string open_inspect_window(const std::string& filter, const char* member_name = nullptr) {
        with_activation([&](UpdateContext& ctx, Activation& a) {
            handle = make_avm1_handle(ctx, inspected(a, ctx, member_name));
            ui().queue_message(pennon_core::debug_message::OpenAvm1ObjectWindow{handle});
        });
        frame();
        ui().avm1_objects.at(handle).search = filter;
        std::string name;
        with_ctx([&](UpdateContext& ctx) { name = avm1_window_name(ctx, handle); });
        frame();
        ImGui::SetWindowPos(name.c_str(), ImVec2(0, 0));
        ImGui::SetWindowSize(name.c_str(), ImVec2(420, 160));
        frame();
        return name;
    }
    pennon_core::Avm1ObjectWindow& window() { return ui().avm1_objects.at(handle); }

    // The id of an item in a key's row, as the window pushes them.
    static ImGuiID row_item(const std::string& window_name, const char* key, const char* item) {
        const int key_id = avm1_key_id(pennon_wstr::WString::from_utf8(key).as_wstr());
        const ImGuiID row = ImHashData(&key_id, sizeof key_id, item_id(window_name, {"##avm1_object"}));
        return ImHashStr(item, 0, row);
    }
    // The id of an object or clip button in a key's row (buttons are known by the object's record).
    static ImGuiID row_button(const std::string& window_name, const char* key, const void* record) {
        const int key_id = avm1_key_id(pennon_wstr::WString::from_utf8(key).as_wstr());
        const ImGuiID row = ImHashData(&key_id, sizeof key_id, item_id(window_name, {"##avm1_object"}));
        return ImHashStr("##object", 0, ImHashData(&record, sizeof record, row));
    }

    // Types into the edit field that "✏" focuses, over what it holds: the
    // field takes focus over two frames, then Backspaces empty it (the toolkit
    // selects the text only on its first focus; a spare one covers a press
    // the field takes while it settles).
    void type_in_edit_field(const std::string& text) {
        frame();
        frame();
        ImGui::GetIO().KeyMap[ImGuiKey_Backspace] = 8;
        for (std::size_t i = 0; i <= window().edit_buffer.size(); ++i) {
            frame([](ImGuiIO& io) { io.KeysDown[8] = true; });
            frame([](ImGuiIO& io) { io.KeysDown[8] = false; });
        }
        frame([&](ImGuiIO& io) { io.AddInputCharactersUTF8(text.c_str()); });
    }
    void press_enter() {
        ImGui::GetIO().KeyMap[ImGuiKey_Enter] = 13;
        frame([](ImGuiIO& io) { io.KeysDown[13] = true; });
        frame([](ImGuiIO& io) { io.KeysDown[13] = false; });
    }

    // The stage's pixel at (x, y), r g b.
    std::array<int, 3> stage_pixel(int x, int y) {
        const auto rgba = headless->render();
        const std::size_t i = (static_cast<std::size_t>(y) * headless->width() + static_cast<std::size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }

    // The trace line of the movie's next frame.
    std::string next_trace() {
        traces.clear();
        headless->step();
        return traces.empty() ? std::string() : traces.back();
    }

    testlib::TempFolder folder{"debug-ui-avm1"};
    std::vector<std::string> traces;
    pennon_core::AVM1ObjectHandle handle;
};

}  // namespace pennon_debug_ui::testing
