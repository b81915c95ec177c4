/*
 * Draws the debug menu, whose rows only queue messages for the player's debug windows and open
 * nothing themselves. With no player the rows are disabled, and the queue helper drops whatever it
 * is given.
 */
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/display_list_service.hpp"
#include "desktop/gui/menu_bar/menu_bar.hpp"
#include "desktop/gui/menu_bar/menu_rows.hpp"

#include <imgui.h>

namespace pennon_gui {

namespace {
// A movie clip at depth 0 of the stage.
bool root_is_a_movie_clip(pennon_core::Player& player) {
    bool clip = false;
    player.mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
        // The display list service answers when there is one; otherwise the root clip held in the
        // context decides.
        clip = ctx.display_list ? ctx.display_list->has_root_clip(ctx) : ctx.root.root_clip.has_value();
    });
    return clip;
}
}  // namespace

void MenuBar::debug_menu(MainPlayer* main) {
    // The debug windows handle the queue, in order, at its next showing.
    namespace m = pennon_core::debug_message;
    const auto queue = [&](pennon_core::Message message) {
        if (main) main->debug_ui.queue_message(std::move(message));
    };
    ImGui::BeginDisabled(main == nullptr);
    if (menu_rows::item(t("debug-menu-open-stage"), "debug-menu-open-stage")) queue(m::OpenStageWindow{});
    // This row is left out, not greyed, when there is no player. Its last argument enters the
    // player each time the menu is drawn, so the test of main must come first to keep a null
    // pointer from being dereferenced.
    if (main && menu_rows::item(t("debug-menu-open-root-movie-clip"), "debug-menu-open-root-movie-clip", nullptr, false,
                                root_is_a_movie_clip(main->player)))
        queue(m::OpenRootMovieClipWindow{});
    ImGui::Separator();
    if (menu_rows::item(t("debug-menu-open-movie"), "debug-menu-open-movie")) queue(m::OpenRootMovieWindow{});
    if (menu_rows::item(t("debug-menu-open-movie-list"), "debug-menu-open-movie-list")) queue(m::ShowMovieList{});
    if (menu_rows::item(t("debug-menu-open-domain-list"), "debug-menu-open-domain-list")) queue(m::ShowDomainList{});
    ImGui::Separator();
    if (menu_rows::item(t("debug-menu-search-display-objects"), "debug-menu-search-display-objects"))
        queue(m::SearchDisplayObjects{});
    ImGui::EndDisabled();
}

}  // namespace pennon_gui
