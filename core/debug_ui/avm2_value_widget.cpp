// The value snapshots of core/debug/avm2_value_widget.hpp: made from the
// machine's values inside an update, drawn from owned texts afterwards.
#include "core/debug/avm2_value_widget.hpp"

#include <imgui.h>

#include <charconv>

#include "core/avm2/error.hpp"
#include "core/avm2/value.hpp"
#include "core/debug_ui/avm2_handle.hpp"
#include "core/debug_ui/avm2_number_text.hpp"
#include "core/debug_ui/avm2_object_name.hpp"
#include "core/debug_ui/display_cut.hpp"
#include "core/debug_ui/gui_text.hpp"
#include "core/player/update_context.hpp"
#include "wstr/utf8.hpp"

namespace pennon_core {

ValueWidget ValueWidget::make(UpdateContext& ctx, const avm2::Value& value) {
    using K = avm2::Value::Kind;
    switch (value.kind()) {
        case K::Undefined: return ValueWidget(Other{"Undefined"});
        case K::Null: return ValueWidget(Other{"Null"});
        case K::Bool: return ValueWidget(Other{value.as_bool() ? "true" : "false"});
        case K::Number: return ValueWidget(Other{pennon_debug_ui::avm2_number_text(value.as_number())});
        case K::Integer: {
            // Made for every listed row of every frame: no formatting machinery.
            char digits[16];
            const auto end = std::to_chars(digits, digits + sizeof digits, value.as_integer()).ptr;
            return ValueWidget(Other{std::string(digits, end)});
        }
        // Snapshots are only drawn: a long string is cut here, once.
        case K::String: return ValueWidget(String{pennon_debug_ui::display_cut_utf8(value.as_string().as_wstr())});
        case K::Object: {
            const avm2::Object object = value.as_object();
            return ValueWidget(Object{pennon_debug_ui::avm2::object_name(ctx.mc, object),
                                      pennon_debug_ui::make_avm2_handle(ctx, object)});
        }
    }
    return ValueWidget(Other{"Undefined"});
}

void ValueWidget::show(std::vector<Message>& messages) const {
    if (const auto* s = std::get_if<String>(&alternative_)) {
        // Read-only: the toolkit never writes to the buffer it is given. The
        // caller's scope (a row of its own) tells fields apart.
        ImGui::InputText("##value", const_cast<char*>(s->text.c_str()), s->text.size() + 1,
                         ImGuiInputTextFlags_ReadOnly);
    } else if (const auto* o = std::get_if<Object>(&alternative_)) {
        if (pennon_debug_ui::text_button(o->name, o->handle.identity()))
            messages.emplace_back(debug_message::OpenAvm2ObjectWindow{o->handle});
    } else {
        pennon_debug_ui::label(std::get<Other>(alternative_).text);
    }
}

ValueResultWidget ValueResultWidget::make(UpdateContext& ctx, const avm2::Value& value) {
    return ValueResultWidget(ValueWidget::make(ctx, value));
}

ValueResultWidget ValueResultWidget::make_error(avm2::Error error) {
    return ValueResultWidget(ErrorText{error.debug()});
}

void ValueResultWidget::show(std::vector<Message>& messages) const {
    if (const auto* v = std::get_if<ValueWidget>(&alternative_)) {
        v->show(messages);
        return;
    }
    // The error foreground of the toolkit's default style: pure red.
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.0f, 0.0f, 1.0f));
    pennon_debug_ui::label(std::get<ErrorText>(alternative_).text);
    ImGui::PopStyleColor();
}

}  // namespace pennon_core
