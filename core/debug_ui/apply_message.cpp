#include "core/debug_ui/apply_message.hpp"

#include "core/debug_ui/display_handle.hpp"
#include "core/debug_ui/font_windows.hpp"
#include "core/debug_ui/movie_button.hpp"
#include "core/display/child_container.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"

namespace pennon_debug_ui {

namespace {

namespace m = pennon_core::debug_message;

// A fresh window in its initial state; an object that has one keeps its key
// (the new handle goes) and so its place on screen.
void open_display_window(pennon_core::DebugUi& ui, pennon_core::DisplayObjectHandle handle, pennon_core::Panel panel) {
    pennon_core::DisplayObjectWindow fresh;
    fresh.panel = panel;
    auto it = ui.display_objects.find(handle);
    if (it != ui.display_objects.end()) it->second = std::move(fresh);
    else ui.display_objects.emplace(std::move(handle), std::move(fresh));
}

// As for display objects: an open window keeps its key and starts afresh.
void open_movie_window(pennon_core::DebugUi& ui, pennon_core::MovieHandle handle) {
    auto it = ui.movies.find(handle);
    if (it != ui.movies.end()) it->second = pennon_core::MovieWindow{};
    else ui.movies.emplace(std::move(handle), pennon_core::MovieWindow{});
}

}  // namespace

void apply_message(pennon_core::UpdateContext& ctx, pennon_core::DebugUi& ui, pennon_core::Message message) {
    using pennon_core::Panel;
    if (auto* open = std::get_if<m::OpenDisplayObjectWindow>(&message)) {
        open_display_window(ui, std::move(open->object), Panel::Position);
    } else if (auto* movie = std::get_if<m::OpenMovieWindow>(&message)) {
        open_movie_window(ui, std::move(movie->movie));
    } else if (auto* avm1 = std::get_if<m::OpenAvm1ObjectWindow>(&message)) {
        // A shown object keeps its key (the new handle goes) and gets a fresh window.
        ui.avm1_objects.insert_or_assign(std::move(avm1->object), pennon_core::Avm1ObjectWindow{});
    } else if (auto* avm2 = std::get_if<m::OpenAvm2ObjectWindow>(&message)) {
        // A shown object keeps its key and gets a fresh window.
        auto it = ui.avm2_objects.find(avm2->object);
        if (it != ui.avm2_objects.end()) it->second = pennon_core::Avm2ObjectWindow{};
        else ui.avm2_objects.emplace(std::move(avm2->object), pennon_core::Avm2ObjectWindow{});
    } else if (auto* open_font = std::get_if<m::OpenFontWindow>(&message)) {
        open_font_window(ui, std::move(open_font->font));
    } else if (std::holds_alternative<m::OpenStageWindow>(message)) {
        if (const auto stage = pennon_display::stage_of(ctx))
            open_display_window(ui, make_display_handle(ctx, *stage), Panel::Position);
    } else if (std::holds_alternative<m::OpenRootMovieClipWindow>(message)) {
        const auto stage = pennon_display::stage_of(ctx);
        if (!stage) return;
        const auto& depths = pennon_display::container_of(*stage)->depth_list;
        const auto root = depths.find(0);
        if (root == depths.end() || root->second.kind() != pennon_display::Kind::MovieClip) return;
        open_display_window(ui, make_display_handle(ctx, root->second), Panel::KindSpecific);
    } else if (std::holds_alternative<m::OpenRootMovieWindow>(message)) {
        if (const auto root = ctx.root.root_movie.gc()) open_movie_window(ui, make_movie_handle(ctx, root));
    } else if (std::holds_alternative<m::ShowMovieList>(message)) {
        ui.movie_list.emplace();
    } else if (auto* domain = std::get_if<m::OpenDomainWindow>(&message)) {
        ui.domains.insert_or_assign(std::move(domain->domain), pennon_core::DomainListWindow{});
    } else if (auto* cls = std::get_if<m::OpenClassWindow>(&message)) {
        // An open window keeps its key and goes back to its first panel.
        ui.classes.insert_or_assign(std::move(cls->cls), pennon_core::Avm2ClassWindow{});
    } else if (std::holds_alternative<m::ShowDomainList>(message)) {
        ui.domain_list.emplace();
    } else if (std::holds_alternative<m::SearchDisplayObjects>(message)) {
        ui.display_object_search.emplace();
    } else if (auto* save = std::get_if<m::SaveToFile>(&message)) {
        ui.items_to_save.push_back(std::move(save->item));
    }
}

}  // namespace pennon_debug_ui
