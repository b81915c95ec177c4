/*
 * Empties an existing clip and rebuilds it in place around another movie, so the clip object
 * itself stays the same. The order matters: the children leave while the old movie and timeline
 * are still there, then the flags are reset, then the movie and timeline are swapped, and the
 * frame pass is broken last because it has to see the new state.
 */
#include "core/timeline/replace_movie.hpp"

#include "core/display/interactive_base.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/clip_unload.hpp"
#include "core/timeline/movie_clip.hpp"

namespace pennon_timeline {

namespace flag = pennon_display::flag;

void replace_with_movie(pennon_core::UpdateContext& ctx, const DisplayObject& clip,
                        std::optional<pennon_display::SwfMovie> movie, bool is_root) {
    pennon_display::set_flag_upwards(clip, flag::FRAME_WORK);
    pennon_display::set_flag_upwards(clip, flag::HAS_ENTER_WORK);
    note_children_left(ctx, clip);
    if (!movie) {
        movie = pennon_display::SwfMovie::make(
            ctx.mc, pennon_common::tag_utils::SwfMovieData::empty(clip.base().swf_version(), std::nullopt));
    }
    if (const auto* c = pennon_display::container_of(clip)) {
        // The list is taken once and held, so the loop does not depend on the container while
        // children are being removed from it.
        const auto children = c->render_list();
        for (const auto& child : *children) pennon_display::remove_child_directly(ctx, child);
        auto& w = pennon_display::container_write(ctx.mc, clip);
        w.depth_list.clear();
    }
    {
        auto& b = clip.base_mut();
        // IS_ROOT is not among the kept flags, so a clip that was a root stops being one unless
        // is_root is set.
        constexpr std::uint32_t kept = flag::TRANSFORMED_BY_SCRIPT | flag::LOCK_ROOT | flag::AVM1_SCRIPT_CREATED |
                                       flag::REMOVED_FROM_LIST | flag::RELEASE_QUEUED;
        b.flags =
            (b.flags & kept) | flag::VISIBLE | flag::FRAME_WORK | flag::HAS_ENTER_WORK | (is_root ? flag::IS_ROOT : 0u);
        auto& io = static_cast<pennon_display::InteractiveObjectBase&>(b);
        io.tab_index.reset();
        io.focus_rect.reset();
    }
    auto& rec = clip.as<pennon_display::MovieClipRecord>().write(ctx.mc);
    rec.movie = *movie;
    auto data = std::make_unique<ClipData>(make_shared_for_movie(**movie));
    data->flags = clip_flag::PLAYING;
    // A stream still playing is forgotten here, not stopped.
    rec.timeline = std::move(data);
    // New flags, movie and timeline; removal events may have run a pass since the mark above.
    pennon_display::break_frame_quiet(clip);
    if (is_root) set_perspective_projection(clip, std::nullopt);
    ctx.needs_render = true;
}

void replace_with_movie(pennon_core::UpdateContext& ctx, const DisplayObject& clip, pennon_display::SwfMovie movie,
                        bool is_root) {
    // The explicit optional selects the other overload; passing movie as it is would call this
    // function again.
    replace_with_movie(ctx, clip, std::optional<pennon_display::SwfMovie>(movie), is_root);
}

void set_preload_frame(const DisplayObject& clip, std::uint16_t frame) {
    // The counter lives in the shared data, so every clip that uses the same data sees the change.
    // A clip without timeline data is left alone.
    if (auto* d = clip_data(clip)) const_cast<ClipData*>(d)->shared->preloading_frame = frame;
}

}  // namespace pennon_timeline
