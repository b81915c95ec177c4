// The context menu the host shows: built when it opens, an item run by index,
// forgotten when it closes.
#include <algorithm>

#include "base/log.hpp"
#include "core/backend/ui.hpp"
#include "core/input/input_intake.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"

namespace pennon_core {

// Gathers the facts, builds the menu and stores it in the intake, where
// run_context_menu_callback() later finds the items by index. The returned reference is to that
// stored menu, so it ends with the next prepare or clear.
const ContextMenuState& Player::prepare_context_menu(const BuiltinItemFlags& flags) {
    ContextMenuFacts facts;
    facts.language = ui_->language();
    facts.clipboard_available = ui_->clipboard_available();
    MovieMenu movie;
    mutate_with_update_context([&](UpdateContext& ctx) {
        facts.quality = ctx.root.stage_settings.quality;
        input_service_->menu_facts(ctx, facts);
        input_service_->movie_menu(ctx, movie);
    });
    ContextMenuState state;
    if (!movie.no_items) {
        BuiltinItemFlags allowed = flags;
        // Each switch is combined with the host's flag, so the movie can take an item away but not
        // bring back one the host turned off.
        if (const auto& s = movie.switches) {
            // A menu object of the movie keeps only these three.
            allowed.print = allowed.print && s->print;
            allowed.quality = allowed.quality && s->quality;
            allowed.zoom = allowed.zoom && s->zoom;
            allowed.forward_and_back = allowed.loop = allowed.play = allowed.rewind = allowed.save = false;
        }
        state.build_builtin_items(allowed, facts);
        for (std::size_t i = 0; i < movie.items.size(); ++i) {
            // The comparison covers everything added so far, the movie's own earlier items
            // included. With unique captions, two items both called Help give one entry.
            const auto same = [&](const ContextMenuItem& e) { return e.caption == movie.items[i].caption; };
            if (movie.unique_captions && std::ranges::any_of(state.items, same)) continue;
            state.push(movie.items[i], movie.callbacks[i]);
        }
    }
    // A menu without items is stored too, and any index into it is then ignored.
    return input_intake().menu.emplace(std::move(state));
}

void Player::run_context_menu_callback(std::size_t index) {
    auto& menu = input_intake().menu;
    if (!menu) return;
    // The host passes only indexes it showed; any other is ignored.
    if (index >= menu->callbacks.size()) {
        PENNON_WARN("pennon_core::player", "Context menu: item {} is not in the menu of {} items; ignored", index,
                    menu->callbacks.size());
        return;
    }
    // A copy, so that nothing below depends on the stored menu, which a prepare or clear would
    // destroy.
    const ContextMenuCallback callback = menu->callbacks[index];
    using A = ContextMenuAction;
    // A disabled item of the movie's is shown but does nothing.
    if ((callback.action == A::Avm1Custom || callback.action == A::Avm2Custom) && !menu->items[index].enabled) return;
    // Quality goes through the player's own setter before the update context is opened; the second
    // switch passes over these actions.
    switch (callback.action) {
        case A::QualityLow: set_quality(StageQuality::Low); break;
        case A::QualityMedium: set_quality(StageQuality::Medium); break;
        case A::QualityHigh: set_quality(StageQuality::High); break;
        default: break;
    }
    mutate_with_update_context([&](UpdateContext& ctx) {
        InputService& s = *input_service_;
        switch (callback.action) {
            case A::Play: {
                // The facts are read again, since the clip may have started or stopped while the
                // menu was open. Without a root clip nothing happens.
                ContextMenuFacts facts;
                s.menu_facts(ctx, facts);
                if (facts.root_clip && facts.root_clip->playing) s.root_stop(ctx);
                else if (facts.root_clip) s.root_play(ctx);
                break;
            }
            case A::Rewind: s.root_rewind(ctx); break;
            case A::Forward: s.root_next_frame(ctx); break;
            case A::Back: s.root_prev_frame(ctx); break;
            case A::Avm1Custom:
            case A::Avm2Custom: s.run_custom_item(ctx, callback); break;
            case A::TextControl: s.text_control(ctx, callback.command); break;
            default: break;
        }
    });
    // Runs the actions the item left queued, once the update context is closed.
    run_actions();
}

// With the menu gone, a late call to run an item returns at once.
void Player::clear_custom_menu_items() { input_intake().menu.reset(); }

}  // namespace pennon_core
