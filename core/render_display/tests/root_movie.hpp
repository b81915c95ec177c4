#pragma once
// Test support: a built player given the display list, its stage renderer and
// a root movie of 200 by 200 pixels as a host gives it, one frame run.
#include <string>

#include "core/display/ops.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "core/render_display/render_frame.hpp"
#include "core/timeline/library_access.hpp"
#include "swfbuild/swf_builder.hpp"

namespace root_movie_support {

inline pennon_display::DisplayObject start_root_movie(pennon_core::Player& player, const swfbuild::MovieBuilder& mb,
                                                      const std::string& url) {
    player.set_display_list(pennon_display::make_display_list_service());
    player.set_stage_renderer(pennon_render_display::make_stage_renderer());
    auto data = pennon_common::tag_utils::SwfMovieData::from_data(mb.build(), url, std::nullopt);
    std::optional<pennon_display::DisplayObject> root;
    player.mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
        pennon_display::create_stage(ctx);
        auto movie = pennon_display::SwfMovie::make(ctx.mc, std::move(*data));
        ctx.root.root_movie = movie;
        // The root movie's size, as its installation sets it.
        ctx.root.stage_settings.movie_width = 200;
        ctx.root.stage_settings.movie_height = 200;
        root = pennon_timeline::make_root_clip(ctx, movie);
    });
    // As a host does; a 0x0 view would cull the whole stage.
    player.set_viewport_dimensions({200, 200, 1.0});
    player.run_frame();
    return *root;
}

}  // namespace root_movie_support
