#include "core/loading/movie_load.hpp"
#include "core/fetch/policy_files.hpp"
#include "core/loading/loads_in_flight.hpp"

#include <mutex>

#include "base/log.hpp"
#include "base/quoted.hpp"
#include "base/try.hpp"
#include "core/loading/body_release.hpp"
#include "core/loading/level0.hpp"
#include "core/loading/movie_handoff.hpp"
#include "core/loading/movie_start.hpp"
#include "core/loading/player_loads.hpp"
#include "core/loading/swf_download.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"

namespace pennon_loading {

using pennon_core::LoadError;
using pennon_core::LoadResult;
using pennon_core::SharedPlayer;
using pennon_core::UpdateContext;

void player_update(pennon_core::Player& player, const std::function<void(UpdateContext&)>& step) {
    player_update_uncollected(player, step);
    player.collect_garbage();
}

void player_update_uncollected(pennon_core::Player& player, const std::function<void(UpdateContext&)>& step) {
    player.mutate_with_update_context([&](UpdateContext& ctx) { step(ctx); });
    player.run_actions();
    player.update_drag();
}

namespace {

enum class Stage { Fetch, Body };

// Failure events after the error line.
LoadResult on_error(pennon_core::Player& player, LoaderHandle handle, const std::string& url, const LoadError& error,
                    Stage stage) {
    PENNON_ERROR("pennon_core::loader", "Error during movie loading of {}: {}", pennon::debug_quoted(url_for_log(url)),
                 error.display());
    const auto http = error.http();
    LoadResult result;
    player_update(player, [&](UpdateContext& ctx) {
        result = movie_loader_error(ctx, handle, "Movie loader error", http.status, http.redirected, url,
                                    stage == Stage::Body);
    });
    return result;
}

pennon::Future<LoadResult> movie_loader(std::shared_ptr<SharedPlayer> shared, LoaderHandle handle,
                                        pennon_core::Request request, std::optional<std::string> loader_url) {
    const std::string request_url = request.url;
    std::expected<pennon_url::Url, pennon_url::ParseError> resolved = std::unexpected(pennon_url::ParseError{});
    pennon::Future<pennon_core::FetchResult> fetching;
    {
        std::lock_guard lock(shared->mutex);
        resolved = shared->player->navigator().resolve_url(request_url);
        fetching = shared->player->fetch(std::move(request), pennon_core::FetchKind::Movie);
    }
    std::expected<Started, LoadError> started = std::unexpected(cancelled());
    {
        std::lock_guard lock(shared->mutex);
        player_update(*shared->player,
                      [&](UpdateContext& ctx) { started = start_movie_load(ctx, handle, request_url, resolved); });
    }
    PENNON_CO_TRY_VOID(started);

    pennon_core::FetchResult fetched = co_await fetching;
    if (!fetched) {
        std::lock_guard lock(shared->mutex);
        co_return on_error(*shared->player, handle, fetched.error().url, fetched.error().error, Stage::Fetch);
    }
    // Content whose load asked for its origin's policy file comes once the
    // answer is in, so that what the movie may read of it is known.
    pennon_core::PolicyAnswer answer;
    {
        std::lock_guard lock(shared->mutex);
        if (resolved) answer.entry = pennon_core::pixel_policy_entry(*shared->player, resolved->href());
    }
    if (answer.entry) (void)co_await answer;

    // The answer arrived: ActionScript 1/2 hears "onLoadStart" before any byte is read.
    LoadResult noticed;
    pennon_core::LoadBehavior behavior;
    {
        std::lock_guard lock(shared->mutex);
        player_update(*shared->player, [&](UpdateContext& ctx) {
            auto& manager = load_manager(ctx).write(ctx.mc);
            MovieLoader* l = manager.get(handle);
            if (!l) {
                noticed = std::unexpected(cancelled());
                return;
            }
            if (!std::holds_alternative<Avm1LoaderData>(l->vm_data)) return;
            if (l->target.base().has(pennon_display::flag::AVM1_REMOVED)) {
                l->state = LoaderState::Failed;
                noticed = std::unexpected(cancelled());
                return;
            }
            broadcast_avm1(ctx, *l, "onLoadStart", {avm1_target_value(l->target)});
        });
        behavior = shared->player->settings().load_behavior;
    }
    if (!noticed) co_return noticed;

    pennon::Future<SwfDownloadResult> downloading = wait_for_full_swf_response(std::move(*fetched), behavior);
    SwfDownloadResult download = co_await downloading;

    std::lock_guard lock(shared->mutex);
    if (!download)
        co_return on_error(*shared->player, handle, download.error().url, download.error().error, Stage::Body);
    if (started->level0_target)
        co_return replace_level0(*shared->player, handle, std::move(download->body), std::move(download->swf_buf),
                                 download->url, download->status, loader_url);
    LoadResult result;
    shared->player->mutate_with_update_context([&](UpdateContext& ctx) {
        result = movie_loader_data(ctx, handle, download->body, std::move(download->swf_buf), download->url,
                                   download->status, download->redirected, loader_url);
    });
    release_body(std::move(download->body));
    co_return result;
}

}  // namespace

pennon::Future<LoadResult> load_movie_into_clip(UpdateContext& ctx, DisplayObject target, pennon_core::Request request,
                                                std::optional<std::string> loader_url, LoaderVmData vm_data) {
    MovieLoader record{target, std::nullopt, std::move(vm_data), std::nullopt, std::nullopt, LoaderState::Waiting};
    if (std::holds_alternative<Avm1LoaderData>(record.vm_data)) record.target_path = Avm1TargetPath::of(target);
    const LoaderHandle handle = load_manager(ctx).write(ctx.mc).add_loader(std::move(record));
    if (!load_manager(ctx)->get(handle)->own_handle) pennon::panic("Loader not self-introduced");
    return counted_load(ctx, movie_loader(ctx.player_handle(), handle, std::move(request), std::move(loader_url)));
}

}  // namespace pennon_loading

namespace pennon_loading {

std::expected<void, LoadError> load_bytes_into_loader(UpdateContext& ctx, DisplayObject target,
                                                      std::span<const std::uint8_t> bytes, Avm2LoaderData vm_data,
                                                      const std::string& caller) {
    if (!vm_data.bytes_sandbox) pennon::panic("loadBytes needs the caller's sandbox");
    MovieLoader record{target,       std::nullopt, LoaderVmData(std::move(vm_data)),
                       std::nullopt, std::nullopt, LoaderState::Waiting};
    const LoaderHandle handle = load_manager(ctx).write(ctx.mc).add_loader(std::move(record));
    return movie_loader_data(ctx, handle, bytes, std::nullopt, fmt::format("{}/[[DYNAMIC]]/{}", caller, 1), 0, false,
                             caller);
}

}  // namespace pennon_loading
