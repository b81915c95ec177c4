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
        clip = ctx.display_list ? ctx.display_list->has_root_clip(ctx) : ctx.root.root_clip.has_value();
    });
    return clip;
}
}  // namespace

void MenuBar::debug_menu(MainPlayer* main) {
    // The debug windows handle the queue, in order, at its next showing.
    const auto queue = [&](DebugMessage message) {
        if (main) main->debug_ui.queue.push_back(message);
    };
    ImGui::BeginDisabled(main == nullptr);
    if (menu_rows::item(t("debug-menu-open-stage"), "debug-menu-open-stage")) queue(DebugMessage::OpenStage);
    if (main && menu_rows::item(t("debug-menu-open-root-movie-clip"), "debug-menu-open-root-movie-clip", nullptr, false,
                                root_is_a_movie_clip(main->player)))
        queue(DebugMessage::OpenRootMovieClip);
    ImGui::Separator();
    if (menu_rows::item(t("debug-menu-open-movie"), "debug-menu-open-movie")) queue(DebugMessage::OpenMovie);
    if (menu_rows::item(t("debug-menu-open-movie-list"), "debug-menu-open-movie-list"))
        queue(DebugMessage::OpenMovieList);
    if (menu_rows::item(t("debug-menu-open-domain-list"), "debug-menu-open-domain-list"))
        queue(DebugMessage::OpenDomainList);
    ImGui::Separator();
    if (menu_rows::item(t("debug-menu-search-display-objects"), "debug-menu-search-display-objects"))
        queue(DebugMessage::SearchDisplayObjects);
    ImGui::EndDisabled();
}

}  // namespace pennon_gui
