#include "core/debug_ui/avm2_class_button.hpp"

#include <fmt/format.h>

#include "core/debug_ui/gui_text.hpp"
#include "core/player/update_context.hpp"
#include "wstr/format.hpp"

namespace pennon_debug_ui {

void show_avm2_class(pennon_core::UpdateContext& ctx, pennon_core::avm2::Class cls,
                     std::vector<pennon_core::Message>&) {
    if (!cls) {
        dimmed_label("None");
        return;
    }
    label(fmt::format("{}", cls->name.to_qualified_name_err_message(ctx.mc).as_wstr()));
}

}  // namespace pennon_debug_ui
