#include "core/debug_ui/avm2_object_button.hpp"

#include "core/avm2/flash/display_link.hpp"
#include "core/debug/identity_text.hpp"
#include "core/debug_ui/avm2_handle.hpp"
#include "core/debug_ui/gui_text.hpp"

namespace pennon_debug_ui {

void open_avm2_object_button(pennon_core::UpdateContext& ctx, std::vector<pennon_core::Message>& messages,
                             pennon_gc::GcErased script_object) {
    // A display object's script object is a StageObject: its kind comes back exact.
    const auto object = pennon_avm2_flash::object_from_erased(script_object);
    if (text_button(pennon_core::identity_text(object.ptr.get()), object.ptr.get()))
        messages.emplace_back(pennon_core::debug_message::OpenAvm2ObjectWindow{make_avm2_handle(ctx, object)});
}

}  // namespace pennon_debug_ui
