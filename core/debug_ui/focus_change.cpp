/*
 * Moves the focus through the focus tracker, then selects the whole text when the focus has landed
 * on a text field outside ActionScript 3. Refocusing makes two such changes, first to nothing and
 * then to the object.
 */
#include "core/debug_ui/focus_change.hpp"

#include "core/display/focus_tracker.hpp"
#include "core/display/ops.hpp"
#include "core/text/edit_text.hpp"
#include "core/timeline/edit_text_object.hpp"
#include "platform/clock.hpp"

namespace pennon_debug_ui {

void change_focus(pennon_core::UpdateContext& ctx, std::optional<pennon_display::InteractiveObject> to) {
    auto tracker = pennon_display::FocusTracker::of(ctx);
    tracker.set_internal(ctx, to, false);
    // Read back from the tracker, not taken from the request, so the selection follows whichever
    // object really holds the focus now.
    const auto now = tracker.get();
    if (!now || now->display().kind() != pennon_display::Kind::EditText) return;
    const auto& field = now->display();
    if (field.base().is_action_script_3()) return;
    auto* text = pennon_timeline::edit_text_of(field);
    if (!text) return;
    const std::size_t length = text->text().len();
    if (text->set_selection(pennon_text::TextSelection{0, length, pennon_platform::now()}))
        pennon_display::invalidate_cached_bitmap(field);
}

void refocus(pennon_core::UpdateContext& ctx, const pennon_display::DisplayObject& object) {
    change_focus(ctx, std::nullopt);
    change_focus(ctx, pennon_display::InteractiveObject::from(object));
}

}  // namespace pennon_debug_ui
