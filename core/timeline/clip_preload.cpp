/*
 * Runs one slice of a clip's timeline preload within a player update and reports a clip's byte
 * counts. ClipData::preload turns the player's limit into a budget, lets preload_clip spend it and
 * writes the remainder back, so the next user of the limit starts from what this slice left.
 */
#include "core/timeline/clip_preload.hpp"

#include <limits>

#include "core/player/update_context.hpp"
#include "core/timeline/exports_imports.hpp"
#include "core/timeline/preload_env.hpp"

namespace pennon_timeline {

bool preload_clip(UpdateContext& ctx, const DisplayObject& clip, ExecutionBudget& budget, AssetLoader* loader) {
    const auto* d = clip_data(clip);
    // Nothing to preload counts as done, so a caller that repeats until true comes to an end.
    if (!d) return true;
    auto shared = d->shared;
    const auto frame_before = shared->preloading_frame;
    PreloadEnv env{&ctx, &*clip.base().movie, clip, loader};
    const bool done = preload_timeline(*shared, budget, 0, &env);
    if (shared->preloading_frame != frame_before) {
        pennon_display::set_flag_upwards(clip, pennon_display::flag::FRAME_WORK);
    }
    return done;
}

ExecutionBudget budget_from_limit(const pennon_core::ExecutionLimit& limit) {
    ExecutionBudget b;
    if (limit.max_operations) {
        b.ops_left = limit.operations_left;
        b.ops_per_check = *limit.max_operations;
    }
    b.time_limit = limit.time_limit;
    b.update_start = limit.started;
    return b;
}

void spend_into_limit(const ExecutionBudget& budget, pennon_core::ExecutionLimit& limit) {
    // The limit counts in 32 bits: a larger remainder is clamped, where a bare cast would wrap it
    // to a small number.
    if (limit.max_operations && budget.ops_left)
        limit.operations_left = static_cast<std::uint32_t>(
            std::min<std::size_t>(*budget.ops_left, std::numeric_limits<std::uint32_t>::max()));
}

pennon_core::RootBytes root_byte_counts(const DisplayObject& clip) {
    const auto* d = clip_data(clip);
    if (!d) return {};
    const auto& movie = *clip.base().movie;
    const bool is_root = clip.base().has(pennon_display::flag::IS_ROOT);
    MovieLengths m{movie.compressed_len, static_cast<std::uint64_t>(movie.header.uncompressed_len),
                   movie.data ? movie.data->size() : 0};
    pennon_core::RootBytes out;
    out.loaded = loaded_bytes(*d->shared, is_root, m);
    // A declared length of -1 would be a huge unsigned value in m and -1 again here, so it is
    // reported as 0.
    out.total = static_cast<std::uint32_t>(
        std::max<std::int64_t>(is_root ? static_cast<std::int64_t>(m.declared) : d->shared->swf.len(), 0));
    out.compressed_total = compressed_total_bytes(*d->shared, is_root, m);
    return out;
}

bool ClipData::preload(UpdateContext& ctx, const DisplayObject& clip, pennon_core::ExecutionLimit& limit) {
    auto budget = budget_from_limit(limit);
    InstalledAssetLoader loader(ctx);
    // The loader is handed over only when a movie load is installed; otherwise the timeline runs
    // with a null one.
    const bool done = preload_clip(ctx, clip, budget, asset_movie_load() ? &loader : nullptr);
    spend_into_limit(budget, limit);
    return done;
}

void ClipData::byte_counts(const DisplayObject& clip, pennon_core::RootBytes& out) const {
    out = root_byte_counts(clip);
}

}  // namespace pennon_timeline
