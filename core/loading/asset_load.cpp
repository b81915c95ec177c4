/*
 * Fetches a movie named by an asset import and preloads it so that its exports are run. The future
 * first waits for the whole response, then locks the player and does the rest in one update. On a
 * failed fetch as well as after the preload it clears the waiting clip's pending flag. Content
 * that cannot be used is logged, and the future still completes with a plain result.
 */
#include "core/loading/asset_load.hpp"
#include "core/loading/loads_in_flight.hpp"

#include <mutex>

#include "base/log.hpp"
#include "base/quoted.hpp"
#include "core/library/library.hpp"
#include "core/loading/content_type.hpp"
#include "core/loading/load_roots.hpp"
#include "core/loading/movie_handoff.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/clip_preload.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/replace_movie.hpp"

namespace pennon_loading {

using pennon_core::LoadError;
using pennon_core::LoadResult;
using pennon_core::UpdateContext;

namespace {

constexpr const char* kAssetLoadTarget = "pennon_core::loader";

void preload_imported(UpdateContext& ctx, const pennon_timeline::AssetImport& import, const FullResponse& full) {
    // The kind is judged from the bytes received, not from the URL.
    const ContentType type = sniff_content(full.body);
    if (type != ContentType::Swf) {
        PENNON_WARN(kAssetLoadTarget, "Unsupported content type for ImportAssets: {}", content_type_name(type));
        return;
    }
    auto data = pennon_common::tag_utils::SwfMovieData::from_data(full.body, full.url, full.url);
    if (!data) {
        PENNON_WARN(kAssetLoadTarget, "Imported movie {} not loaded: {}", url_for_log(full.url),
                    data.error().to_string());
        return;
    }
    auto movie = pennon_common::tag_utils::SwfMovie::make(ctx.mc, std::move(*data));
    auto shared = pennon_timeline::make_shared_for_movie(*movie);
    // The link to the importer is set before the preload, which works on this shared data.
    shared->importer = import.importer;
    shared->preloading_frame = 0;
    auto clip = pennon_timeline::movie_clip_with_shared(ctx.mc, movie, shared, false);
    PENNON_DEBUG(kAssetLoadTarget, "Preloading swf to run exports {}", pennon::debug_quoted(url_for_log(full.url)));
    // Called for its effect: a new movie gets its library here, before the preload has characters
    // to register.
    pennon_library::Library(ctx).library_for_movie_mut(movie);
    auto budget = pennon_timeline::ExecutionBudget::unlimited();
    pennon_timeline::InstalledAssetLoader loader(ctx);
    const bool done = pennon_timeline::preload_clip(ctx, clip, budget, &loader);
    PENNON_DEBUG(kAssetLoadTarget, "Preloaded swf to run exports result {} {}",
                 pennon::debug_quoted(url_for_log(full.url)), done);
}

// The parameters are taken by value because the coroutine outlives the call that starts it and
// needs them after the wait.
pennon::Future<LoadResult> asset_future(std::shared_ptr<pennon_core::SharedPlayer> shared,
                                        pennon_timeline::AssetImport import) {
    pennon::Future<FullResult> fetching =
        fetch_whole(*shared, pennon_core::Request::get(import.url), pennon_core::FetchKind::Movie);
    FullResult full = co_await fetching;
    if (!full) {
        {
            std::lock_guard lock(shared->mutex);
            shared->player->mutate_with_update_context([&](UpdateContext&) { import.waiting->import_pending = false; });
        }
        co_return std::unexpected(LoadError(
            LoadError::Kind::FetchError, fmt::format("Could not fetch: {} because {}", pennon::debug_quoted(import.url),
                                                     full.error().error.display())));
    }
    PENNON_INFO(kAssetLoadTarget, "Loading imported movie: {}", pennon::debug_quoted(url_for_log(full->url)));
    // Locked after the fetch, so the player is not held while the network is awaited.
    std::lock_guard lock(shared->mutex);
    shared->player->mutate_with_update_context([&](UpdateContext& ctx) {
        // The flag falls after the preload, within the same update and lock.
        preload_imported(ctx, import, *full);
        import.waiting->import_pending = false;
    });
    co_return LoadResult{};
}

}  // namespace

void load_asset_movie(UpdateContext& ctx, pennon_timeline::AssetImport request) {
    ctx.navigator.spawn_future(counted_load(ctx, asset_future(ctx.player_handle(), std::move(request))));
}

}  // namespace pennon_loading
