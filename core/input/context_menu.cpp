/*
 * Builds the built-in part of the context menu from facts gathered beforehand, without touching
 * the player. A focused text field under the mouse gives the editing menu and nothing else;
 * otherwise the level-0 clip gives playback and quality items, and without either the menu gains
 * nothing. Items that can't be used now are still added, but disabled.
 */
#include "core/input/context_menu.hpp"

#include "core/services/core_texts.hpp"

namespace pennon_core {

// The two lists must grow together, since a chosen item's index is used to look up its callback.
void ContextMenuState::push(ContextMenuItem item, ContextMenuCallback callback) {
    items.push_back(std::move(item));
    callbacks.push_back(callback);
}

void ContextMenuState::build_builtin_items(const BuiltinItemFlags& flags, const ContextMenuFacts& facts) {
    const LanguageId& lang = facts.language;
    auto text = [&](const char* id) { return i18n::core_text(lang, id); };
    if (const auto& f = facts.text_field) {
        using C = TextMenuCommand;
        auto cb = [](C c) { return ContextMenuCallback{ContextMenuAction::TextControl, c, 0}; };
        // With only a caret, selected is true and non_empty false: Cut and Copy are disabled,
        // while an editable field still offers Delete, and Paste if the clipboard is available. A
        // password can't be cut or copied.
        push({text("context-menu-cut"), f->editable && f->selected && f->non_empty && !f->password, true, false},
             cb(C::Cut));
        push({text("context-menu-copy"), f->selected && f->non_empty && !f->password, false, false}, cb(C::Copy));
        push({text("context-menu-paste"), f->editable && f->selected && facts.clipboard_available, false, false},
             cb(C::Paste));
        push({text("context-menu-delete"), f->editable && f->selected, false, false}, cb(C::Delete));
        push({text("context-menu-select-all"), f->selectable && f->selected, true, false}, cb(C::SelectAll));
        return;
    }
    const auto& root = facts.root_clip;
    if (!root) return;
    // Cut only fills the field here; the command is read for TextControl alone.
    auto cb = [](ContextMenuAction a) { return ContextMenuCallback{a, TextMenuCommand::Cut, 0}; };
    const bool several = root->total_frames >= 2;
    // The check mark shows that the clip is playing, and the item stays enabled because choosing
    // it then stops the clip.
    if (flags.play) push({text("context-menu-play"), true, true, root->playing}, cb(ContextMenuAction::Play));
    if (flags.rewind) push({text("context-menu-rewind"), several, true, false}, cb(ContextMenuAction::Rewind));
    if (flags.forward_and_back) {
        push({text("context-menu-forward"), true, false, false}, cb(ContextMenuAction::Forward));
        push({text("context-menu-back"), several, false, false}, cb(ContextMenuAction::Back));
    }
    if (flags.quality) {
        using Q = pennon_render::StageQuality;
        const Q q = facts.quality;
        // The current quality is checked and disabled, so only a change can be chosen: at High,
        // Low and Medium are enabled.
        push({text("context-menu-quality-low"), q != Q::Low, true, q == Q::Low}, cb(ContextMenuAction::QualityLow));
        push({text("context-menu-quality-medium"), q != Q::Medium, false, q == Q::Medium},
             cb(ContextMenuAction::QualityMedium));
        push({text("context-menu-quality-high"), q != Q::High, false, q == Q::High},
             cb(ContextMenuAction::QualityHigh));
    }
}

}  // namespace pennon_core
