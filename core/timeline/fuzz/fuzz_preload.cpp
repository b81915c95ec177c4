// Preload over arbitrary tag bytes in slices: the first byte sets the byte
// budget between clock reads (0: unlimited) and, by its top bit, an
// ActionScript 3 movie; the rest is the tag stream. Definitions go to the
// movie's library in a headless player. Slices repeat until the timeline is
// complete, which must happen within one call per tag plus one per nested
// level.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/common/swf_movie.hpp"
#include "core/library/library.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/define_target.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/preload.hpp"
#include "core/timeline/preload_env.hpp"
#include "core/timeline/timeline_seams.hpp"
#include "gc/arena.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    auto movie = pennon_common::tag_utils::SwfMovieData::empty(10, std::nullopt);
    movie.data = std::make_shared<const std::vector<std::uint8_t>>(data + 1, data + size);
    if (data[0] & 0x80) movie.header.file_attributes.bits |= swf::FileAttributes::IS_ACTION_SCRIPT_3;
    auto root = pennon_timeline::make_shared_for_movie(movie);
    std::size_t ops = data[0] & 0x7F;
    auto shared = pennon_timeline::install_timelines(pennon_core::PlayerBuilder()).build();
    shared->player->mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
        ctx.root.root_movie = pennon_common::tag_utils::SwfMovie::make(ctx.mc, std::move(movie));
        pennon_timeline::DefineTarget target{ctx, ctx.root.root_movie,
                                             pennon_library::Library(ctx).library_for_movie_mut(ctx.root.root_movie)};
        pennon_timeline::PreloadEnv env;
        env.ctx = &ctx;
        env.movie = &*ctx.root.root_movie;
        env.define = &target;
        // Time is always spent, so each slice ends at the first clock read.
        auto start = pennon_platform::Instant{};
        for (std::size_t call = 0;; ++call) {
            auto budget = ops ? pennon_timeline::ExecutionBudget::limited(ops, {}, start)
                              : pennon_timeline::ExecutionBudget::unlimited();
            if (pennon_timeline::preload_timeline(*root, budget, 0, &env)) break;
            if (call > size + pennon_timeline::kMaxSpriteNesting + 1) std::abort();  // no progress
        }
    });
    return 0;
}
