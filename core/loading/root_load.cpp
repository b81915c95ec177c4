/*
 * Brings the first movie into a player. The coroutine fetches the response, reads its body, parses
 * it and adds the caller's parameters, then installs the movie in a single update. The player's
 * lock is taken in short scopes that close before each wait, and parsing runs outside it, so the
 * host can use the player meanwhile. A failure at each stage is shown through the UI backend and
 * also returned.
 */
#include "core/loading/root_load.hpp"
#include "core/loading/player_loads.hpp"

#include <mutex>

#include "core/backend/ui.hpp"
#include "core/display/ops.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/root_movie.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/movie_clip.hpp"

namespace pennon_loading {

using pennon_common::tag_utils::SwfMovieData;

std::expected<void, LoadError> install_root_movie(pennon_core::UpdateContext& ctx, SwfMovieData movie) {
    // An error here returns before the stage or a clip is touched.
    if (auto set = ctx.set_root_movie(std::move(movie)); !set)
        return std::unexpected(LoadError(LoadError::Kind::InvalidSwf, std::string(set.error().message())));
    if (!pennon_display::stage_of(ctx)) pennon_display::create_stage(ctx);
    // The movie was moved into the player above, so it is read back from the root.
    auto installed = ctx.root.root_movie;
    auto shared = pennon_timeline::make_shared_for_movie(*installed);
    auto clip = pennon_timeline::movie_clip_with_shared(ctx.mc, installed, shared, true);
    clip.base_mut().flags |= pennon_display::flag::IS_ROOT;
    // The stage was made above if it was missing, so it can be dereferenced. The clip is placed
    // before it is named and instantiated.
    pennon_display::replace_at_depth(ctx, *pennon_display::stage_of(ctx), clip, 0);
    pennon_display::set_default_root_name(ctx, clip);
    pennon_display::post_instantiation(ctx, clip, pennon_display::Instantiator::Timeline);
    // The timeline clip is the _root scripts see: its object takes the variables.
    if (!installed->is_action_script_3()) {
        if (const auto object = pennon_display::avm1_object(clip)) pennon_core::define_root_variables(ctx, object);
    }
    ctx.needs_render = true;
    return {};
}

namespace {

// Takes the player's lock itself, so the calls below are made outside the locked scopes.
// from_loader is false only when the fetch itself failed; body, parsing and installation errors
// pass true.
void tell_ui(pennon_core::SharedPlayer& shared, bool from_loader, const LoadError& error) {
    std::lock_guard lock(shared.mutex);
    shared.player->ui().display_root_movie_download_failed_message(from_loader, error.display());
}

}  // namespace

pennon::Future<LoadResult> load_root_movie(std::shared_ptr<pennon_core::SharedPlayer> player,
                                           pennon_core::Request request,
                                           std::vector<std::pair<std::string, std::string>> parameters,
                                           OnMetadata on_metadata) {
    // The lambda limits the lock to starting the fetch: it is released on return, before the wait
    // below.
    pennon::Future<pennon_core::FetchResult> fetching = [&] {
        std::lock_guard lock(player->mutex);
        return player->player->fetch(std::move(request), pennon_core::FetchKind::Movie);
    }();
    pennon_core::FetchResult fetched = co_await fetching;
    if (!fetched) {
        tell_ui(*player, false, fetched.error().error);
        co_return std::unexpected(std::move(fetched.error().error));
    }
    // The address is copied out because the response is dropped as soon as its body has been read.
    std::string url = (*fetched)->url();
    pennon::Future<pennon_core::BodyResult> reading = (*fetched)->body();
    pennon_core::BodyResult body = co_await reading;
    fetched->reset();
    if (!body) {
        tell_ui(*player, true, body.error());
        co_return std::unexpected(std::move(body.error()));
    }
    {
        // A spoofed address from the settings replaces the response's own before parsing, so the
        // movie is built with it from the start.
        std::lock_guard lock(player->mutex);
        if (const auto& spoofed = player->player->settings().spoofed_url) url = *spoofed;
    }
    auto movie = SwfMovieData::from_data(*body, std::move(url), std::nullopt);
    body->clear();
    if (!movie) {
        LoadError error(LoadError::Kind::InvalidSwf, movie.error().to_string());
        tell_ui(*player, true, error);
        co_return std::unexpected(std::move(error));
    }
    movie->parse_ahead();
    if (on_metadata) on_metadata(movie->header);
    // Added after the parameters the movie already has, and before installation, which moves the
    // movie away.
    for (auto& p : parameters) movie->parameters.push_back(std::move(p));

    // Declared outside the locked scope so that an error can be shown after the lock is released.
    std::expected<void, LoadError> installed;
    {
        std::lock_guard lock(player->mutex);
        // The frame runs the load manager's duties from the root movie on.
        if (!player->player->load_service()) player->player->set_load_service(make_load_service());
        player->player->mutate_with_update_context(
            [&](pennon_core::UpdateContext& ctx) { installed = install_root_movie(ctx, std::move(*movie)); });
    }
    if (!installed) tell_ui(*player, true, installed.error());
    co_return installed;
}

}  // namespace pennon_loading
