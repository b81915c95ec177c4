/*
 * Joins the timelines to the character library: it finds a movie's library, makes objects from its
 * characters, reads ids and shape definitions, and builds a movie's root clip. The two functions
 * that make an object by id or export name first see that the timeline kinds can be made. Lookups
 * that find nothing give an empty result, which callers must check.
 */
#include "core/timeline/library_access.hpp"

#include "core/display/kinds.hpp"
#include "core/library/library.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/morph_shape_object.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/preload.hpp"
#include "core/timeline/preload_env.hpp"
#include "gc/arena.hpp"

namespace pennon_timeline {

std::optional<pennon_gc::Gc<pennon_library::MovieLibrary>> movie_library(pennon_core::UpdateContext& ctx,
                                                                         const DisplayObject& o) {
    return pennon_library::Library(ctx).library_for_movie(o.base().movie);
}

std::optional<DisplayObject> instantiate_by_id(pennon_core::UpdateContext& ctx, const DisplayObject& clip,
                                               std::uint16_t id) {
    ensure_timeline_instances(ctx);
    auto library = pennon_library::Library(ctx).library_for_movie_mut(clip.base().movie);
    return pennon_library::instantiate_by_id(ctx, library, id);
}

std::optional<DisplayObject> instantiate_by_export_name(pennon_core::UpdateContext& ctx, const DisplayObject& clip,
                                                        const pennon_wstr::WString& name) {
    // Without the timelines' instances a clip would come out without its
    // timeline data.
    ensure_timeline_instances(ctx);
    const auto library = movie_library(ctx, clip);
    if (!library) return std::nullopt;
    return pennon_library::instantiate_by_export_name(ctx, *library, name);
}

std::shared_ptr<const pennon_display::GraphicShared> graphic_definition(pennon_core::UpdateContext& ctx,
                                                                        const DisplayObject& clip, std::uint16_t id) {
    auto library = movie_library(ctx, clip);
    // A missing library, an unknown id and a character that is not a graphic all fall through to
    // the one null return below.
    const auto* c = library ? (*library)->character_by_id(id) : nullptr;
    const auto* g = c ? std::get_if<pennon_display::character::Graphic>(c) : nullptr;
    if (!g) return nullptr;
    // The definition belongs to the library's own template object; no new display object is made
    // to read it.
    return g->object.as<pennon_display::GraphicRecord>()->shared;
}

std::optional<std::uint16_t> character_id(const DisplayObject& o) {
    if (o.kind() == Kind::MovieClip) {
        // A clip may have no timeline data, and then it has no id to give.
        if (const auto* d = clip_data(o)) return d->shared->id;
        return std::nullopt;
    }
    if (o.kind() == Kind::Graphic) return o.as<pennon_display::GraphicRecord>()->shared->id;
    if (o.kind() == Kind::MorphShape) return o.as<MorphShapeRecord>()->shared->id();
    return std::nullopt;
}

DisplayObject make_root_clip(pennon_core::UpdateContext& ctx, pennon_display::SwfMovie movie) {
    DefineTarget target{ctx, movie, pennon_library::Library(ctx).library_for_movie_mut(movie)};
    auto shared = make_shared_for_movie(*movie);
    // With no limit on the budget, a single call is enough and nothing resumes the preload later.
    // It runs before the clip is made, so the clip starts with a filled timeline.
    auto budget = ExecutionBudget::unlimited();
    auto env = env_for(target);
    preload_timeline(*shared, budget, 0, &env);
    auto clip = movie_clip_with_shared(ctx.mc, movie, shared, true);
    // Marked before the clip is placed, named and post-instantiated, so those steps already see a
    // root.
    clip.base_mut().flags |= pennon_display::flag::IS_ROOT;
    auto stage = pennon_display::stage_of(ctx);
    // The stage must exist by now, as the result is dereferenced unchecked.
    pennon_display::replace_at_depth(ctx, *stage, clip, 0);
    pennon_display::set_default_root_name(ctx, clip);
    pennon_display::post_instantiation(ctx, clip, pennon_display::Instantiator::Timeline);
    return clip;
}

}  // namespace pennon_timeline
