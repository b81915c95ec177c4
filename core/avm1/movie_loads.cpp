/*
 * Both functions build a loading future and hand it to the update context's navigator; without
 * that context they return silently and the request is dropped.
 */
#include "core/avm1/movie_loads.hpp"

#include "core/loading/data_load.hpp"
#include "core/loading/movie_load.hpp"
#include "core/player/update_context.hpp"

namespace pennon_core::avm1 {

void load_movie(Activation& a, const DisplayObject& target, pennon_core::Request request) {
    auto* ctx = update_of(a);
    if (!ctx) return;
    const auto caller = base_clip(a);
    // With no base clip, the target itself fills the caller's place.
    pennon_loading::Avm1LoaderData data{caller ? *caller : target, std::nullopt};
    ctx->navigator.spawn_future(
        pennon_loading::load_movie_into_clip(*ctx, target, std::move(request), std::nullopt, std::move(data)));
}

void load_variables(Activation& a, const DisplayObject& target, pennon_core::Request request) {
    auto* ctx = update_of(a);
    if (!ctx) return;
    // Resolved before the spawn, so the future is bound to the object found at call time.
    const Object object = object_or_bare(a, target);
    ctx->navigator.spawn_future(pennon_loading::load_form_into_object(*ctx, object.ptr().erase(), std::move(request)));
}

}  // namespace pennon_core::avm1
