/*
 * Lets a load's future hold on to a script object between updates and start its fetch under the
 * player's lock.
 */
#include "core/loading/load_roots.hpp"

#include <mutex>

#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"

namespace pennon_loading {

// AnyObject is an empty tag that gives the erased pointer a type the root set can hold. It says
// nothing about the real type, and fetch_object erases it again.
ObjectRoot stash_object(pennon_core::UpdateContext& ctx, pennon_gc::GcErased object) {
    return ctx.root.dynamic_roots.stash(ctx.mc, object.downcast_unchecked<AnyObject>());
}

pennon_gc::GcErased fetch_object(pennon_core::UpdateContext& ctx, const ObjectRoot& root) {
    return ctx.root.dynamic_roots.fetch(root).erase();
}

pennon::Future<FullResult> fetch_whole(pennon_core::SharedPlayer& shared, pennon_core::Request request,
                                       pennon_core::FetchKind kind) {
    // This is a plain function, not a coroutine, so the guard ends when the future is returned. In
    // a coroutine it would live in the frame and keep the player locked across every suspension.
    std::lock_guard lock(shared.mutex);
    return wait_for_full_response(shared.player->fetch(std::move(request), kind));
}

pennon::Future<FullResult> fetch_data_whole(const std::shared_ptr<pennon_core::SharedPlayer>& shared,
                                            pennon_core::Request request, pennon_core::FetchKind kind,
                                            const pennon_core::Requester& who) {
    // Held for the call only, as in fetch_whole.
    std::lock_guard lock(shared->mutex);
    return wait_for_full_response(pennon_core::fetch_data(shared, std::move(request), kind, who));
}

}  // namespace pennon_loading
