#include "core/debug_ui/avm1_style_sheet_button.hpp"

#include "core/avm1/activation.hpp"
#include "core/avm1/player_side.hpp"
#include "core/avm1/runtime.hpp"
#include "core/debug/identity_text.hpp"
#include "core/debug_ui/avm1_object_button.hpp"
#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"

namespace pennon_debug_ui {

bool show_avm1_style_sheet_button(pennon_core::UpdateContext& ctx, std::vector<pennon_core::Message>& messages,
                                  const pennon_display::DisplayObject& field) {
    // Only a field with a script object of its own has the AVM1 machine
    // running behind it; others must not start it.
    auto* side = dynamic_cast<pennon_core::avm1::PlayerAvm1Side*>(&ctx.avm1);
    const auto stage = pennon_display::stage_of(ctx);
    if (!side || !stage || !field.base().avm1_object) return false;
    bool shown = false;
    side->with_outside_activation(ctx, "Debug", stage->erase(), [&](pennon_core::avm1::Activation& a) {
        for (const auto& [f, sheet] : a.avm1->text_fields.style_sheets) {
            if (!(f.erase() == field.erase())) continue;
            open_avm1_object_button(ctx, messages, sheet, pennon_core::identity_text(sheet.ptr().header()->payload()));
            shown = true;
            return;
        }
    });
    return shown;
}

}  // namespace pennon_debug_ui
