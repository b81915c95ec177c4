/*
 * Holds the decisions behind two parts of the Interactive tab, apart from the widgets: how a typed
 * tab index is stored, and whether an object may show a focus highlight.
 */
#include "core/debug_ui/interactive_rules.hpp"

#include "core/display/interactive_base.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"

namespace pennon_debug_ui {

using pennon_display::InteractiveObject;
using pennon_display::Kind;

void store_tab_index(const InteractiveObject& object, std::uint64_t value) {
    // 4294967294 is stored as -2, 4294967295 becomes -1 and clears the index, and 4294967296 wraps
    // to 0.
    const auto stored = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    object.base_mut().tab_index = stored == -1 ? std::nullopt : std::optional<std::int32_t>(stored);
}

bool highlightable(pennon_core::UpdateContext& ctx, const InteractiveObject& object) {
    const auto& display = object.display();
    const Kind kind = display.kind();
    // The exclusions come before any setting, so neither the object's own focus rectangle nor the
    // stage's can turn the highlight on for these.
    if (kind == Kind::Stage || kind == Kind::EditText) return false;
    if (kind == Kind::MovieClip && display.base().has(pennon_display::flag::IS_ROOT)) return false;
    const auto setting = object.base().focus_rect;
    // The object's own choice counts only from SWF version 6; below that, or with no choice made,
    // the stage's setting decides. That last step needs a stage record to exist.
    if (display.base().swf_version() >= 6 && setting) return *setting;
    return pennon_display::stage_record(ctx)->stage_focus_rect;
}

}  // namespace pennon_debug_ui
