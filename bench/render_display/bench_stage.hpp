#pragma once
// What the render_display benches share: a player over a built movie with the
// display list, drawn frame by frame by the CPU renderer, and the median.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/display/ops.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "core/render_display/library_caches.hpp"
#include "core/render_display/render_frame.hpp"
#include "core/timeline/library_access.hpp"
#include "core/timeline/timeline_seams.hpp"
#include "render/software/backend/software_backend.hpp"
#include "swfbuild/swf_builder.hpp"

namespace bench_stage {

using Clock = std::chrono::steady_clock;

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The player with `renderer` as its backend and the movie as its root clip;
// `before` runs on the player first, `stage` on the stage before the root
// clip is made. Null when the movie does not read.
inline std::shared_ptr<pennon_core::SharedPlayer> player_with_movie(
    std::unique_ptr<pennon_render::RenderBackend> renderer, const swfbuild::MovieBuilder& movie,
    const std::function<void(pennon_core::Player&)>& before = {},
    const std::function<void(pennon_core::UpdateContext&)>& stage = {}) {
    pennon_core::PlayerBuilder builder;
    pennon_timeline::install_timelines(builder);
    builder.with_renderer(std::move(renderer));
    auto shared = builder.build();
    pennon_core::Player& player = *shared->player;
    player.set_display_list(pennon_display::make_display_list_service());
    if (before) before(player);
    auto data = pennon_common::tag_utils::SwfMovieData::from_data(movie.build(), "file:///bench.swf", std::nullopt);
    if (!data) return nullptr;
    player.mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
        pennon_display::create_stage(ctx);
        auto root = pennon_display::SwfMovie::make(ctx.mc, std::move(*data));
        ctx.root.root_movie = root;
        if (stage) stage(ctx);
        pennon_timeline::make_root_clip(ctx, root);
    });
    return shared;
}

// The player over a null backend, its stage drawn by `renderer` instead.
inline std::shared_ptr<pennon_core::SharedPlayer> null_player_with_movie(int width, int height,
                                                                         const swfbuild::MovieBuilder& movie) {
    return player_with_movie(std::make_unique<pennon_render::NullRenderer>(pennon_render::ViewportSize{
                                 static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 1.0}),
                             movie);
}

// `sprites` sprites placed on the first of `frames` frames and moved on each
// later one to `at(i, f)`, twips; `first(place, i)` completes the first placing.
template <class At, class First>
void move_sprites(swfbuild::MovieBuilder& mb, int sprites, int frames, At at, First first) {
    for (int f = 0; f < frames; ++f) {
        for (int i = 0; i < sprites; ++i) {
            swfbuild::Place p;
            p.version = 3;
            p.depth = static_cast<std::uint16_t>(1 + i);
            if (f == 0) first(p, i);
            else p.move = true;
            const auto [x, y] = at(i, f);
            p.matrix = swfbuild::Matrix::translate(x, y);
            mb.place(p);
        }
        mb.show_frame();
    }
}

// The CPU renderer on a thread of its own beside a player over a null
// backend, and the library's cache slots the frames keep their caches in.
struct CachedStage {
    std::unique_ptr<pennon_render_software::SoftwareRenderBackend> renderer;
    std::shared_ptr<pennon_core::SharedPlayer> shared;
    pennon_render_display::LibraryCaches slots;
    pennon_render_display::CacheFrame frame;

    // Exits when the movie does not read.
    CachedStage(int width, int height, const swfbuild::MovieBuilder& movie)
        : renderer(pennon_render_software::SoftwareRenderBackend::with_thread(width, height)) {
        renderer->set_viewport_dimensions({static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 1.0});
        shared = null_player_with_movie(width, height, movie);
        if (!shared) std::exit(1);
        frame.slots = &slots;
    }
    CachedStage(const CachedStage&) = delete;
    CachedStage& operator=(const CachedStage&) = delete;
    pennon_core::Player& player() { return *shared->player; }
};

struct CachedFrame {
    std::size_t cache_drawings = 0;
    Clock::time_point built;  // when the commands were ready
};

// One frame of the stage built with caches on or off and submitted to the
// CPU renderer, which is not waited for.
inline CachedFrame submit_cached_frame(pennon_core::Player& player,
                                       pennon_render_software::SoftwareRenderBackend& renderer, bool caches,
                                       pennon_render_display::CacheFrame& frame, swf::Color clear) {
    CachedFrame out;
    player.mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
        pennon_render_display::FrameInput input;
        input.use_bitmap_cache = caches;
        input.cache_frame = &frame;
        std::vector<pennon_render::BitmapCacheEntry> entries;
        input.cache_draws = &entries;
        auto commands = pennon_render_display::build_frame(*pennon_display::stage_of(ctx), renderer, input);
        out.cache_drawings = entries.size();
        out.built = Clock::now();
        renderer.submit_frame(clear, std::move(commands), std::move(entries));
    });
    return out;
}

}  // namespace bench_stage
