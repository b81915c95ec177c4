/*
 * Supplies the player's context menu with facts about the root clip and with script-made items,
 * and carries out the chosen entry. Building a menu tries the AVM1 side first and turns to the
 * root's ActionScript 3 menu only if that declines. Script objects behind ActionScript 3 items are
 * kept in the root's context_menu_objects, and callbacks refer to them by index, so a chosen item
 * must belong to the last menu built.
 */
#include "core/timeline/movie_menu.hpp"

#include "core/display/focus_tracker.hpp"
#include "core/display/interactive.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/player/gc_root.hpp"
#include "core/seams/script_seams.hpp"
#include "core/timeline/goto.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/movie_menu_avm1.hpp"

namespace pennon_timeline {
namespace {

// The root is taken to be the stage's child at depth 0; without a stage or such a child the result
// is empty.
std::optional<pennon_display::DisplayObject> menu_root_object(UpdateContext& ctx) {
    auto stage = pennon_display::stage_of(ctx);
    if (!stage) return std::nullopt;
    return pennon_display::container_of(*stage)->child_at_depth(0);
}

}  // namespace

void root_clip_menu_facts(UpdateContext& ctx, pennon_core::ContextMenuFacts& facts) {
    const auto root = menu_root_object(ctx);
    if (!root || root->kind() != pennon_display::Kind::MovieClip) return;
    facts.root_clip = pennon_core::ContextMenuFacts::RootClip{playing(*root), total_frames(*root)};
}

void menu_root_play(UpdateContext& ctx, bool on) {
    const auto root = menu_root_object(ctx);
    if (!root || root->kind() != pennon_display::Kind::MovieClip) return;
    if (on) play(ctx, *root);
    else stop(ctx, *root);
}

// Only the sign counts: 0 goes to frame 1, while 3 moves one frame forward, just as 1 does.
void menu_root_step(UpdateContext& ctx, int step) {
    const auto root = menu_root_object(ctx);
    if (!root || root->kind() != pennon_display::Kind::MovieClip) return;
    if (step == 0) goto_frame(ctx, *root, 1, false);
    else if (step > 0) next_frame(ctx, *root);
    else prev_frame(ctx, *root);
}

void movie_menu(UpdateContext& ctx, pennon_core::MovieMenu& menu) {
    // Cleared before the early returns, so an index from an earlier menu finds no object even when
    // this one has no items.
    ctx.root.context_menu_objects.clear();
    const auto rec = pennon_display::stage_record(ctx);
    if (rec && !rec->show_menu) {
        menu.no_items = true;
        return;
    }
    const auto root = menu_root_object(ctx);
    std::optional<pennon_display::DisplayObject> picked = pennon_display::mouse_state(ctx).hovered;
    if (!picked) picked = root;
    if (avm1_movie_menu(ctx, picked, root, menu)) return;
    // The root owns an ActionScript 3 movie's menu.
    if (!root || !root->base().is_action_script_3() || !root->is_interactive()) return;
    const auto io = pennon_display::InteractiveObject::from(*root);
    const pennon_gc::GcErased menu_object = io->base().context_menu;
    const pennon_gc::GcErased owner = pennon_display::avm2_object(*root);
    if (!menu_object) return;
    pennon_core::ScriptContextMenu script;
    if (!ctx.avm2.open_context_menu(ctx, menu_object, owner, script)) return;
    menu.switches = pennon_core::BuiltinItemFlags{};
    menu.switches->print = script.print;
    menu.switches->quality = script.quality;
    menu.switches->zoom = script.zoom;
    auto& kept = ctx.root.context_menu_objects;
    // The owner takes slot 0, so items start at 1.
    kept.push_back(owner);
    for (auto& item : script.items) {
        menu.items.push_back({std::move(item.caption), item.enabled, item.separator_before, false});
        // The size is read before the item's object is pushed, which makes it that object's index:
        // the first item gets 1, the second 2.
        menu.callbacks.push_back(
            {pennon_core::ContextMenuAction::Avm2Custom, pennon_core::TextMenuCommand::Cut, kept.size()});
        kept.push_back(item.object);
    }
}

void run_movie_menu_item(UpdateContext& ctx, const pennon_core::ContextMenuCallback& item) {
    const auto& kept = ctx.root.context_menu_objects;
    if (item.action == pennon_core::ContextMenuAction::Avm1Custom) return run_avm1_menu_item(ctx, item.custom_item);
    // Index 0 is the owner and not an item, and an index past the end has no object; both are
    // ignored.
    if (item.action != pennon_core::ContextMenuAction::Avm2Custom || item.custom_item >= kept.size() ||
        item.custom_item == 0)
        return;
    ctx.avm2.select_context_menu_item(ctx, kept[item.custom_item], kept[0]);
}

}  // namespace pennon_timeline
