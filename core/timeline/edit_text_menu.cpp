/*
 * Connects the context menu's text items to a text field. Both entry points find the field through
 * menu_field; the facts also need it under the mouse, while a chosen command runs wherever the
 * pointer is by then.
 */
#include "core/timeline/edit_text_menu.hpp"

#include "core/display/focus_tracker.hpp"
#include "core/input/input_manager.hpp"
#include "core/text/edit_text.hpp"
#include "core/text/text_boundaries.hpp"

namespace pennon_timeline {
namespace {

// The text focus, or else the focused object when it is a text field.
std::optional<DisplayObject> menu_field(UpdateContext& ctx) {
    auto tracker = pennon_display::FocusTracker::of(ctx);
    if (auto text = tracker.text_focus(); text && edit_text_of(*text)) return text;
    if (auto focus = tracker.get(); focus && edit_text_of(focus->display())) return focus->display();
    return std::nullopt;
}

pennon_text::EditCommand menu_edit_command(pennon_core::TextMenuCommand c) {
    using C = pennon_core::TextMenuCommand;
    using E = pennon_text::EditCommand;
    switch (c) {
        case C::Cut: return E::Cut;
        case C::Copy: return E::Copy;
        case C::Paste: return E::Paste;
        case C::Delete: return E::Delete;
        // Shares the return below, which also gives a result for a value that no case names.
        case C::SelectAll: break;
    }
    return E::SelectAll;
}

}  // namespace

void edit_text_menu_facts(UpdateContext& ctx, pennon_core::ContextMenuFacts& facts) {
    const auto o = menu_field(ctx);
    // On this return facts.text_field stays as the caller left it.
    if (!o || pennon_display::mouse_state(ctx).hovered != o) return;
    const pennon_text::EditTextData& field = *edit_text_of(*o);
    using pennon_text::EditTextFlag;
    pennon_core::ContextMenuFacts::TextField f;
    f.selected = field.selection().has_value();
    // A bare caret is a selection too: from 3 to 3 is selected but not non_empty.
    f.non_empty = f.selected && field.selection()->from != field.selection()->to;
    f.editable = !field.has_flag(EditTextFlag::READ_ONLY);
    f.password = field.has_flag(EditTextFlag::PASSWORD);
    f.selectable = !field.has_flag(EditTextFlag::NO_SELECT);
    facts.text_field = f;
}

void edit_text_menu_command(UpdateContext& ctx, pennon_core::TextMenuCommand command) {
    const auto o = menu_field(ctx);
    if (!o) return;
    // Sent as ordinary text control input, so the edit gets the same fonts, script events and
    // bounds update as one from the keyboard.
    const pennon_core::InputEvent event =
        pennon_core::input_event::TextControl{static_cast<std::uint8_t>(menu_edit_command(command))};
    (void)edit_text_input_to(ctx, *o, event);
}

}  // namespace pennon_timeline
