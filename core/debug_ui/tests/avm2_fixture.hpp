/*
 * Gives tests a way from a movie object's name to its open debug window and that window's state. A
 * name becomes a script string, is read as a property, and the object found is wrapped in a
 * handle; a queued message carrying the handle opens the window once frames are drawn. The handle
 * is also the key under which the window's state is found, so a test that wants to change a panel
 * keeps it from the opening call.
 */
#pragma once
// The AVM2 object windows over the haxe movie Avm2Objects.hx: its objects
// are dynamic properties of the clip "holder", looked up by name.
#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "core/avm2/flash/avm2_side.hpp"
#include "core/avm2/flash/display_link.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/script_object.hpp"
#include "core/debug/identity_text.hpp"
#include "core/debug_ui/avm2_handle.hpp"
#include "core/debug_ui/avm2_object_name.hpp"
#include "core/debug_ui/gui_text.hpp"
#include "debug_ui_fixture.hpp"
#include "wstr/format.hpp"

namespace pennon_debug_ui {
namespace a2 = pennon_core::avm2;
}

namespace pennon_debug_ui::testing {

class Avm2WindowTest : public DebugUiTest {
protected:
    std::filesystem::path movie_path() override { return std::filesystem::path(DEBUG_UI_FIXTURES) / "Avm2Objects.swf"; }

    static pennon_avm2_flash::PlayerMachine& machine(UpdateContext& ctx) {
        auto* pm = pennon_avm2_flash::machine_of(ctx);
        EXPECT_NE(pm, nullptr);
        return *pm;
    }
    static a2::AvmString script_string(UpdateContext& ctx, const std::string& text) {
        return machine(ctx).cx().strings.intern_wstr(pennon_wstr::WString::from_utf8(text)).as_string();
    }
    // The holder's property of that name.
    static a2::Value movie_value(UpdateContext& ctx, const std::string& name) {
        const auto root = pennon_avm2_flash::script_object_of(named(ctx, "holder"));
        EXPECT_TRUE(root);
        const auto v = a2::get_own_dynamic_property(*root, script_string(ctx, name));
        EXPECT_TRUE(v) << name;
        // A missing property fails the test above and gives a default value, so the empty result
        // is never dereferenced.
        return v ? *v : a2::Value();
    }
    static a2::Object movie_object(UpdateContext& ctx, const std::string& name) {
        const a2::Value v = movie_value(ctx, name);
        EXPECT_TRUE(v.is_object()) << name;
        return v.as_object();
    }
    // A public slot of a movie object, read without running script.
    a2::Value slot_of(const std::string& object, const std::string& name) {
        a2::Value out;
        with_ctx([&](UpdateContext& ctx) {
            const a2::Object o = movie_object(ctx, object);
            // Matches public slots alone, so a getter is never run; if no slot has the name, the
            // default value is returned.
            for (const auto& p : a2::public_properties(ctx.mc, o.ptr->vtable))
                if (fmt::format("{}", p.name.as_wstr()) == name && p.prop.kind == a2::Property::Kind::Slot)
                    out = o.ptr->slots.at(p.prop.id);
        });
        return out;
    }

    // Queues the window of the movie object and draws it, placed where the
    // tests find its items; gives the toolkit's name of the window.
    std::string open_object_window(const std::string& name, pennon_core::AVM2ObjectHandle* out = nullptr) {
        std::string window;
        with_ctx([&](UpdateContext& ctx) {
            const a2::Object o = movie_object(ctx, name);
            auto handle = make_avm2_handle(ctx, o);
            // Must equal the name the window is drawn under, since the placing calls below find it
            // by that name.
            window = window_name(pennon_debug_ui::avm2::object_name(ctx.mc, o),
                                 pennon_core::identity_text(handle.identity()));
            // Copied out before the handle is moved into the message.
            if (out) *out = handle;
            ui().queue_message(pennon_core::debug_message::OpenAvm2ObjectWindow{std::move(handle)});
        });
        // Placing a window by name does nothing until the window exists, so frames come first. The
        // one after the placing draws it at its new position and size.
        frame();
        frame();
        ImGui::SetWindowPos(window.c_str(), ImVec2(0, 0));
        ImGui::SetWindowSize(window.c_str(), ImVec2(700, 800));
        frame();
        return window;
    }
    DisplayObject named_holder() {
        std::optional<DisplayObject> out;
        with_ctx([&](UpdateContext& ctx) { out = named(ctx, "holder"); });
        return *out;
    }
    // A reference to the live entry, so a test's changes show on the next frame. It must not be
    // used after the entry is erased, and a handle with no open window makes the lookup throw.
    pennon_core::Avm2ObjectWindow& state_of(const pennon_core::AVM2ObjectHandle& handle) {
        return ui().avm2_objects.at(handle);
    }
};

}  // namespace pennon_debug_ui::testing
