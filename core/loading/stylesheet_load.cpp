/*
 * Fetches a style sheet's text and makes two script calls in one player update: parse with the
 * text, then onLoad with the outcome. load_stylesheet takes the player handle, a root for the
 * sheet and the requester from the caller's context, because the coroutine may go on after that
 * context is gone. A failed fetch is logged and reaches the script as onLoad(false), while the
 * future still ends without an error.
 */
#include "core/loading/stylesheet_load.hpp"
#include "core/loading/loads_in_flight.hpp"

#include <mutex>

#include "base/log.hpp"
#include "base/quoted.hpp"
#include "core/loading/load_roots.hpp"
#include "core/loading/loaded_text.hpp"
#include "core/loading/movie_handoff.hpp"
#include "core/loading/movie_load.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/script_seams.hpp"

namespace pennon_loading {

using pennon_core::LoadResult;
using pennon_core::ScriptValue;
using pennon_core::UpdateContext;

namespace {

pennon::Future<LoadResult> stylesheet_future(std::shared_ptr<pennon_core::SharedPlayer> shared, ObjectRoot root,
                                             std::string url, pennon_core::Requester who) {
    pennon::Future<FullResult> fetching =
        fetch_data_whole(shared, pennon_core::Request::get(std::move(url)), pennon_core::FetchKind::Other, who);
    FullResult full = co_await fetching;
    // Taken after the wait, so the player stays free while the text is on its way.
    std::lock_guard lock(shared->mutex);
    player_update(*shared->player, [&](UpdateContext& ctx) {
        const auto sheet = fetch_object(ctx, root);
        // Stays false when the fetch failed or when parse gave no value at all.
        ScriptValue loaded = false;
        if (full) {
            const ScriptValue text = decode_web_text(full->body);
            auto parsed = ctx.avm1.call_method(ctx, sheet, "parse", std::span<const ScriptValue>(&text, 1));
            // A value from parse is passed on unchanged, whatever its type; a parse that threw
            // gives undefined.
            if (parsed && *parsed) loaded = **parsed;
            else if (!parsed) loaded = pennon_core::Undefined{};
        } else {
            PENNON_ERROR("pennon_core::loader", "Error during AVM1 stylesheet load of {}: {}",
                         pennon::debug_quoted(url_for_log(full.error().url)), full.error().error.display());
        }
        // What onLoad does is its own affair.
        (void)ctx.avm1.call_method(ctx, sheet, "onLoad", std::span<const ScriptValue>(&loaded, 1));
    });
    co_return LoadResult{};
}

}  // namespace

pennon::Future<LoadResult> load_stylesheet(UpdateContext& ctx, pennon_gc::GcErased sheet, std::string url) {
    return counted_load(ctx, stylesheet_future(ctx.player_handle(), stash_object(ctx, sheet), std::move(url),
                                               pennon_core::requester_of(ctx)));
}

}  // namespace pennon_loading
