/*
 * Takes an AVM1 clip out of use: input focus, sounds, the Unload event, script properties and the
 * marks on its children. A script's unload request goes through avm1_unload_movie, which only
 * queues a task; the task later enters its own update, where run_unload_movie_task unloads the
 * clip, swaps in the replacement movie and then clears the properties, in that order. The
 * perspective projection is kept here as well, since a root never goes without one once it is set.
 */
#include "core/timeline/clip_unload.hpp"

#include <algorithm>

#include "base/panic.hpp"
#include "core/audio/backend.hpp"
#include "core/display/interactive.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/script_seams.hpp"
#include "core/timeline/frame_execution.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/replace_movie.hpp"
#include "core/timeline/unload_in_place.hpp"
#include "swf/value_types.hpp"

namespace pennon_timeline {

using pennon_core::UpdateContext;
using pennon_display::DisplayObject;
using pennon_display::Kind;
namespace flag = pennon_display::flag;

namespace {

// A sound belongs to the clip when the clip is its owner or one of the owner's ancestors.
bool owned_within(const DisplayObject& clip, pennon_gc::GcErased owner) {
    // The walk starts at the owner itself, so a clip that plays its own sound matches at the first
    // step. An owner that is no display object gives an empty start and false.
    for (std::optional<DisplayObject> o = DisplayObject::from_erased(owner); o; o = o->base().parent)
        if (*o == clip) return true;
    return false;
}

}  // namespace

void avm1_unload_clip(UpdateContext& ctx, const DisplayObject& clip) {
    // Text fields bound to the clip forget it with their own unload: bindings
    // are kept by the fields, not the clip.
    if (clip.is_interactive()) pennon_display::drop_focus(ctx, clip);
    stop_stream_sound(ctx, clip);
    if (clip.base().has(flag::IS_ROOT)) {
        // The predicate also stops the sound, so it is silenced and dropped from the list in one
        // pass. A sound without a display object belongs to no clip and plays on.
        std::erase_if(ctx.root.audio_manager.sounds, [&](const pennon_core::SoundInstance& s) {
            if (!s.display_object || !owned_within(clip, *s.display_object)) return false;
            ctx.audio.stop_sound(s.instance);
            return true;
        });
    }
    if (!clip.base().has(flag::AVM1_PENDING_REMOVAL)) {
        if (auto io = pennon_display::InteractiveObject::from(clip))
            pennon_display::event_dispatch(ctx, *io,
                                           pennon_display::ClipEvent::of(pennon_display::ClipEventKind::Unload));
    }
}

void avm1_unload_movie(UpdateContext& ctx, const DisplayObject& clip) {
    auto shared = ctx.player.lock();
    if (!shared) pennon::panic("Could not upgrade weak reference to player");
    // The task outlives this update, and a bare pointer in its coroutine frame would not keep the
    // clip alive across a collection; the stashed root does.
    auto rooted = ctx.root.dynamic_roots.stash(ctx.mc, clip.gc());
    // The lambda captures nothing on purpose of lifetime: parameters are copied into the
    // coroutine's frame, while captures would stay in the local closure, which is gone once this
    // function returns.
    auto task =
        [](std::shared_ptr<pennon_core::SharedPlayer> player,
           pennon_gc::DynamicRoot<pennon_display::DisplayObjectBase> root) -> pennon::Future<pennon_core::LoadResult> {
        {
            std::lock_guard lock(player->mutex);
            player->player->mutate_with_update_context([&](UpdateContext& ctx) {
                // The root holds just the base object, so the kind is stated again here; callers
                // must therefore pass a movie clip to avm1_unload_movie.
                const DisplayObject clip(Kind::MovieClip, ctx.root.dynamic_roots.fetch(root));
                run_unload_movie_task(ctx, clip);
            });
            // The Unload handlers and what else the unload queued.
            player->player->run_actions();
        }
        co_return pennon_core::LoadResult{};
    };
    ctx.navigator.spawn_future(task(std::move(shared), std::move(rooted)));
}

void run_unload_movie_task(UpdateContext& ctx, const DisplayObject& clip) {
    const auto& b = clip.base();
    // Script may have removed the clip between the request and the task, and then there is nothing
    // left to replace.
    if (!b.has(flag::AVM1_REMOVED) && !b.has(flag::AVM1_PENDING_REMOVAL)) {
        avm1_unload_in_place(ctx, clip);
        std::optional<pennon_display::SwfMovie> movie;
        // Without a movie clip as parent, movie stays empty and replace_with_movie is called with
        // none.
        if (auto parent = clip.base().parent; parent && parent->kind() == Kind::MovieClip) {
            const auto& parent_movie = parent->base().movie;
            auto data = pennon_common::tag_utils::SwfMovieData::empty(parent_movie->version(), std::nullopt);
            data.url = parent_movie->url;
            movie = pennon_display::SwfMovie::make(ctx.mc, std::move(data));
        }
        replace_with_movie(ctx, clip, movie, clip.base().has(flag::IS_ROOT));
        // The movie is read again after the replacement, so the version is the new one's. Under a
        // parent of version 6 it is 6, and the properties are cleared; at version 0 they stay.
        if (clip.base().movie->version() != 0) avm1_clear_properties(ctx, clip);
    }
}

void avm1_clear_properties(UpdateContext& ctx, const DisplayObject& clip) {
    const auto object = pennon_display::avm1_object(clip);
    if (!object) return;
    ctx.avm1.clear_properties(ctx, object, clip.base().movie->version());
}

void note_children_left(UpdateContext& ctx, const DisplayObject& clip) {
    const auto* own = pennon_display::container_of(clip);
    if (!own) return;
    auto stage = pennon_display::stage_record(ctx);
    for (const auto& child : own->render_list_ref()) {
        auto& cb = child.base_mut();
        cb.flags |= flag::REMOVED_FROM_LIST;
        // RELEASE_QUEUED keeps a child from entering removed_objects twice when it is marked again
        // before its release.
        if (!cb.has(flag::RELEASE_QUEUED) && stage && stage->track_removed) {
            cb.flags |= flag::RELEASE_QUEUED;
            stage.write(ctx.mc).removed_objects.push_back(child);
        }
    }
}

void set_avm1movie(UpdateContext& ctx, const DisplayObject& clip) {
    if (auto obj = ctx.avm2.make_avm1movie(ctx, clip.erase())) pennon_display::set_avm2_object(ctx, clip, *obj);
    if (!clip.base().parent) ctx.root.orphans.add(clip.erase(), pennon_core::OrphanKind::MovieClip);
}

pennon_display::PerspectiveProjection root_default_projection(const DisplayObject& clip) {
    // The corners are subtracted, so an offset stage works too: x from 0 to 11000 twips is 550
    // pixels, which puts the centre at 275.
    const auto& r = clip.base().movie->header.header.stage_size;
    const double w = swf::Twips{r.x_max.get() - r.x_min.get()}.to_pixels();
    const double h = swf::Twips{r.y_max.get() - r.y_min.get()}.to_pixels();
    return {w * 0.5, h * 0.5, 55.0};
}

void set_perspective_projection(const DisplayObject& clip,
                                std::optional<pennon_display::PerspectiveProjection> projection) {
    if (!projection && clip.base().has(flag::IS_ROOT)) projection = root_default_projection(clip);
    auto& b = clip.base_mut();
    bool changed;
    if (!projection) {
        // No rare record means no projection was stored: nothing changes, and none is allocated
        // just to hold an empty value.
        if (!b.rare) return;
        changed = b.rare->perspective_projection.has_value();
        b.rare->perspective_projection.reset();
    } else {
        auto& stored = b.rare_mut().perspective_projection;
        // Compared as floats: a NaN always differs.
        changed = !stored || !(stored->center_x == projection->center_x && stored->center_y == projection->center_y &&
                               stored->field_of_view == projection->field_of_view);
        stored = projection;
    }
    if (changed) pennon_display::invalidate_from_parent(clip);
}

}  // namespace pennon_timeline
