#include "core/debug_ui/avm2_style_sheet_button.hpp"

#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/text/style_sheet_object.hpp"
#include "core/debug/identity_text.hpp"
#include "core/debug_ui/avm2_activation.hpp"
#include "core/debug_ui/avm2_handle.hpp"
#include "core/debug_ui/gui_text.hpp"

namespace pennon_debug_ui {

bool show_avm2_style_sheet_button(pennon_core::UpdateContext& ctx, std::vector<pennon_core::Message>& messages,
                                  const pennon_display::DisplayObject& field) {
    // Only a field with a script object of its own has the machine behind it.
    if (!field.base().avm2_object) return false;
    auto* machine = debug_machine(ctx);
    if (!machine) return false;
    const Avm2DebugActivation activation(*machine, ctx);
    const auto sheet = pennon_avm2_flash::text_field_style_sheet(machine->cx(), pennon_avm2_flash::script_value(field));
    if (!sheet) return false;
    const void* address = sheet->ptr.get();
    if (text_button(pennon_core::identity_text(address), address))
        messages.emplace_back(pennon_core::debug_message::OpenAvm2ObjectWindow{make_avm2_handle(ctx, *sheet)});
    return true;
}

}  // namespace pennon_debug_ui
