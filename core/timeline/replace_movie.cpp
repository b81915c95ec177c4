#include "core/timeline/replace_movie.hpp"

#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/movie_clip.hpp"

namespace pennon_timeline {

void replace_with_movie(pennon_core::UpdateContext& ctx, const DisplayObject& clip, pennon_display::SwfMovie movie,
                        bool is_root) {
    if (const auto* c = pennon_display::container_of(clip)) {
        const auto children = c->render_list();
        for (const auto& child : *children) pennon_display::remove_child_directly(ctx, child);
        auto& w = pennon_display::container_write(ctx.mc, clip);
        w.depth_list.clear();
    }
    auto& rec = clip.as<pennon_display::MovieClipRecord>().write(ctx.mc);
    rec.movie = movie;
    auto data = std::make_unique<ClipData>(make_shared_for_movie(*movie));
    data->flags |= clip_flag::PLAYING;
    rec.timeline = std::move(data);
    if (is_root) rec.flags |= pennon_display::flag::IS_ROOT;
    ctx.needs_render = true;
}

void set_preload_frame(const DisplayObject& clip, std::uint16_t frame) {
    if (auto* d = clip_data(clip)) const_cast<ClipData*>(d)->shared->preloading_frame = frame;
}

}  // namespace pennon_timeline
