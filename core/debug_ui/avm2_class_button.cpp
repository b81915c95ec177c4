#include "core/debug_ui/avm2_class_button.hpp"

#include "core/debug_ui/class_name_text.hpp"
#include "core/debug_ui/gui_text.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"

namespace pennon_debug_ui {

void show_avm2_class(pennon_core::UpdateContext& ctx, pennon_core::avm2::Class cls,
                     std::vector<pennon_core::Message>& messages) {
    if (!cls) {
        dimmed_label("None");
        return;
    }
    // The name is movie text: drawn as text, the button known by the class's address.
    if (text_button(class_display_name(ctx.mc, cls), cls.get()))
        messages.push_back(pennon_core::debug_message::OpenClassWindow{
            pennon_core::ClassHandle::make(ctx.mc, ctx.root.dynamic_roots, cls)});
}

}  // namespace pennon_debug_ui
