/*
 * Waits for a fetched body, then delivers it to a script object inside a player update. The two
 * entry points root the target and note the requester while their context is valid, then hand a
 * coroutine to counted_load. The coroutine works from what it was given by value and gets the
 * target back from its root in the delivering update. A failed form load comes back as the
 * future's error, while a failed LoadVars load is told to the object itself.
 */
#include "core/loading/data_load.hpp"
#include "core/loading/loads_in_flight.hpp"

#include <mutex>

#include "base/log.hpp"
#include "base/quoted.hpp"
#include "core/display/clip_event.hpp"
#include "core/loading/full_response.hpp"
#include "core/loading/load_roots.hpp"
#include "core/loading/loaded_text.hpp"
#include "core/loading/movie_handoff.hpp"
#include "core/loading/movie_load.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/script_seams.hpp"
#include "core/timeline/clip_events.hpp"
#include "gc/dynamic_roots.hpp"

namespace pennon_loading {

using pennon_core::LoadError;
using pennon_core::LoadResult;
using pennon_core::ScriptValue;
using pennon_core::UpdateContext;

namespace {

ObjectRoot stash(UpdateContext& ctx, pennon_gc::GcErased object) { return stash_object(ctx, object); }
pennon_gc::GcErased fetch_root(UpdateContext& ctx, const ObjectRoot& root) { return fetch_object(ctx, root); }

pennon::Future<FullResult> start_fetch(const std::shared_ptr<pennon_core::SharedPlayer>& shared,
                                       pennon_core::Request request, const pennon_core::Requester& who) {
    return fetch_data_whole(shared, std::move(request), pennon_core::FetchKind::Other, who);
}

pennon::Future<LoadResult> form_into_object(std::shared_ptr<pennon_core::SharedPlayer> shared, ObjectRoot target,
                                            pennon_core::Request request, pennon_core::Requester who) {
    pennon::Future<FullResult> fetching = start_fetch(shared, std::move(request), who);
    FullResult full = co_await fetching;
    // A failure leaves here before the lock is taken, so the target hears nothing of it.
    if (!full) co_return std::unexpected(std::move(full.error().error));
    // Taken only after the await: a lock_guard held across the suspension would block the player
    // for the whole fetch and might be released on another thread.
    std::lock_guard lock(shared->mutex);
    player_update(*shared->player, [&](UpdateContext& ctx) {
        const auto object = fetch_root(ctx, target);
        const FormText text = decode_form_body(full->body, ctx.system.use_codepage, ctx.root.root_movie->version());
        for (auto& [name, value] : parse_form(text.text, text.use_codepage))
            ctx.avm1.define_value(ctx, object, name, std::move(value));
        // A clip hears onData, then its data clip event.
        auto clip = ctx.avm1.display_object_of(ctx, ScriptValue(object));
        // Objects that aren't display objects, and display objects other than movie clips, get
        // their variables and no event.
        if (!clip) return;
        const auto display = pennon_display::DisplayObject::from_erased(*clip);
        if (display.kind() != pennon_display::Kind::MovieClip) return;
        // onData is queued as an action, not called from here, so this lambda can't see its
        // outcome.
        ctx.root.actions.queue(
            1, pennon_core::QueuedAction{pennon_core::MethodAction{object, "onData", {}}, *clip, false, false});
        pennon_timeline::send_clip_event(ctx, display, pennon_display::ClipEventKind::Data);
    });
    co_return LoadResult{};
}

// The span covers the by-value `arg`, so it is good only during the call.
void call(UpdateContext& ctx, pennon_gc::GcErased object, std::string_view method, ScriptValue arg) {
    // The listener's own errors are the machine's to report.
    (void)ctx.avm1.call_method(ctx, object, method, std::span<const ScriptValue>(&arg, 1));
}

pennon::Future<LoadResult> form_into_load_vars(std::shared_ptr<pennon_core::SharedPlayer> shared, ObjectRoot target,
                                               pennon_core::Request request, pennon_core::Requester who) {
    pennon::Future<FullResult> fetching = start_fetch(shared, std::move(request), who);
    FullResult full = co_await fetching;
    std::lock_guard lock(shared->mutex);
    player_update(*shared->player, [&](UpdateContext& ctx) {
        const auto object = fetch_root(ctx, target);
        // A 12-byte answer with status 200 sets both counters to 12, then calls onHTTPStatus(200)
        // and onData(text). An empty one sets _bytesTotal to 0, leaves _bytesLoaded alone and
        // gives onData undefined. The counters come first so that both handlers can read them.
        if (full) {
            const double n = static_cast<double>(full->body.size());
            ctx.avm1.define_value(ctx, object, "_bytesTotal", n);
            if (n > 0) ctx.avm1.define_value(ctx, object, "_bytesLoaded", n);
            call(ctx, object, "onHTTPStatus", static_cast<double>(full->status));
            if (n > 0) call(ctx, object, "onData", decode_loaded_text(full->body, ctx.system.use_codepage));
            else call(ctx, object, "onData", pennon_core::Undefined{});
            return;
        }
        const auto& error = full.error();
        PENNON_ERROR("pennon_core::loader", "Error during LoadVars load of {}: {}",
                     pennon::debug_quoted(url_for_log(error.url)), error.error.display());
        call(ctx, object, "onHTTPStatus", static_cast<double>(error.error.http().status));
        call(ctx, object, "onData", pennon_core::Undefined{});
    });
    // Success even after a failed fetch, since the object has already been told through its
    // handlers.
    co_return LoadResult{};
}

}  // namespace

pennon::Future<LoadResult> load_form_into_object(UpdateContext& ctx, pennon_gc::GcErased target,
                                                 pennon_core::Request request) {
    // The root and the requester are taken now, because the coroutine gets no `ctx` and may
    // deliver in a later update.
    return counted_load(ctx, form_into_object(ctx.player_handle(), stash(ctx, target), std::move(request),
                                              pennon_core::requester_of(ctx)));
}

pennon::Future<LoadResult> load_form_into_load_vars(UpdateContext& ctx, pennon_gc::GcErased target,
                                                    pennon_core::Request request) {
    return counted_load(ctx, form_into_load_vars(ctx.player_handle(), stash(ctx, target), std::move(request),
                                                 pennon_core::requester_of(ctx)));
}

}  // namespace pennon_loading
