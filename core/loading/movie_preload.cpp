/*
 * Runs one bounded preload step for a loader's clip and reports the result through the movie
 * events. The handle leads to the loader and its target clip; the clip preloads under the given
 * limit, its byte counts go out as progress, and a finished preload is followed by completion with
 * the given status. A false return covers both a preload with work left and a loader that has
 * nothing to preload here.
 */
#include "core/loading/movie_preload.hpp"

#include "base/log.hpp"
#include "base/try.hpp"
#include "core/display/display_object.hpp"
#include "core/frame/frame_run.hpp"
#include "core/frame/preload.hpp"
#include "core/loading/player_loads.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/clip_preload.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/preload.hpp"

namespace pennon_loading {

std::expected<bool, pennon_core::LoadError> movie_preload_tick(pennon_core::UpdateContext& ctx, LoaderHandle handle,
                                                               pennon_core::ExecutionLimit& limit,
                                                               std::uint16_t status) {
    auto& manager = load_manager(ctx).write(ctx.mc);
    const MovieLoader* l = manager.get(handle);
    if (!l || !l->movie) return false;
    // A load from bytes gets neither a preload step nor events from here and counts as finished at
    // once.
    if (const auto* avm2 = std::get_if<Avm2LoaderData>(&l->vm_data); avm2 && avm2->bytes_sandbox) return true;
    const DisplayObject clip = l->target;
    if (clip.kind() != pennon_display::Kind::MovieClip) {
        PENNON_ERROR("pennon_core::loader", "Cannot preload non-movie-clip loader");
        return false;
    }
    // Read before the preload, which is handed the whole context; the loader entry is not read
    // again after it.
    const bool avm2 = std::holds_alternative<Avm2LoaderData>(l->vm_data);
    const bool done = pennon_timeline::clip_data_mut(clip).preload(ctx, clip, limit);
    const auto* d = pennon_timeline::clip_data(clip);
    if (!d) return false;
    const auto& movie = *clip.base().movie;
    const bool is_root = clip.base().has(pennon_display::flag::IS_ROOT);
    const pennon_timeline::MovieLengths m{movie.compressed_len,
                                          static_cast<std::uint64_t>(movie.header.uncompressed_len),
                                          movie.data ? movie.data->size() : 0};
    std::uint64_t loaded, total;
    if (avm2) {
        loaded = pennon_timeline::compressed_loaded_bytes(*d->shared, is_root, m);
        total = pennon_timeline::compressed_total_bytes(*d->shared, is_root, m);
    } else {
        const auto bytes = pennon_timeline::root_byte_counts(clip);
        loaded = bytes.loaded;
        total = bytes.total;
    }
    // Progress goes out before completion, and an error from it returns early, so completion is
    // then not sent even when the preload is done.
    PENNON_TRY_VOID(movie_loader_progress(ctx, handle, loaded, total));
    if (done) PENNON_TRY_VOID(movie_loader_complete(ctx, handle, clip, status));
    return done;
}

}  // namespace pennon_loading
