#include "core/debug_ui/avm1_object_button.hpp"

#include "core/debug_ui/avm1_handle.hpp"
#include "core/debug_ui/gui_text.hpp"

namespace pennon_debug_ui {

void open_avm1_object_button(pennon_core::UpdateContext& ctx, std::vector<pennon_core::Message>& messages,
                             pennon_core::avm1::Object object, std::string_view text) {
    if (text_button(text, object.ptr().header()))
        messages.emplace_back(pennon_core::debug_message::OpenAvm1ObjectWindow{make_avm1_handle(ctx, object)});
}

}  // namespace pennon_debug_ui
