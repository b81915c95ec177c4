/*
 * Writes single display properties for the debug windows and does the follow-up each one needs.
 * The tab children pair chooses its storage by the object's script version, so the reader and the
 * writer must branch alike: the container's own flag for ActionScript 3, a script property
 * otherwise.
 */
#include "core/debug_ui/display_edits.hpp"

#include "core/display/bitmap_cache.hpp"
#include "core/display/child_container.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/script_seams.hpp"

namespace pennon_debug_ui {

void edit_cache_as_bitmap(const pennon_display::DisplayObject& object, bool on) {
    object.base_mut().set(pennon_display::flag::CACHE_AS_BITMAP, on);
    // Must follow the flag's change, since the recheck is to act on the new value.
    pennon_display::recheck_cache_as_bitmap(object);
}

void edit_blend_mode(const pennon_display::DisplayObject& object, std::uint8_t mode) {
    if (object.base().blend_mode == mode) return;
    object.base_mut().blend_mode = mode;
    // Blending happens where the object is drawn into its parent, so it is the parent's cached
    // pixels that go stale, not the object's own.
    if (const auto parent = object.base().parent) pennon_display::invalidate_cached_bitmap(*parent);
}

void edit_mouse_children(pennon_core::UpdateContext& ctx, const pennon_display::DisplayObject& container, bool on) {
    pennon_display::container_write(ctx.mc, container).mouse_children = on;
}

void edit_tab_children(pennon_core::UpdateContext& ctx, const pennon_display::DisplayObject& container, bool on) {
    if (container.base().is_action_script_3()) {
        pennon_display::container_write(ctx.mc, container).tab_children = on;
        return;
    }
    const auto script = container.base().avm1_object;
    // Without a script object nothing can hold the property, so the edit is dropped.
    if (!script) return;
    // A refused write is the movie's business; the box shows what the object says next frame.
    (void)ctx.avm1.set_property(ctx, script, "tabChildren", pennon_core::ScriptValue(on));
}

bool shown_tab_children(pennon_core::UpdateContext& ctx, const pennon_display::DisplayObject& container) {
    if (container.base().is_action_script_3()) return pennon_display::container_of(container)->tab_children;
    // Only movie clips have the property read here; any other container outside ActionScript 3
    // shows as ticked.
    if (container.kind() != pennon_display::Kind::MovieClip) return true;
    if (!container.base().avm1_object) return false;
    return pennon_display::get_avm1_boolean_property(ctx, container, "tabChildren");
}

}  // namespace pennon_debug_ui
