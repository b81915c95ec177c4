#pragma once
// What every data load's future shares: the script object it fills kept as
// a dynamic root, and the fetch started under the player's lock.
#include <memory>

#include "base/future.hpp"
#include "core/fetch/policy_files.hpp"
#include "core/loading/full_response.hpp"
#include "core/player/player.hpp"
#include "gc/dynamic_roots.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_loading {

// Any arena object, held by handle only.
struct AnyObject {};
using ObjectRoot = pennon_gc::DynamicRoot<AnyObject>;

ObjectRoot stash_object(pennon_core::UpdateContext& ctx, pennon_gc::GcErased object);
pennon_gc::GcErased fetch_object(pennon_core::UpdateContext& ctx, const ObjectRoot& root);

// Locks the player for the fetch alone; the answer is awaited without it.
pennon::Future<FullResult> fetch_whole(pennon_core::SharedPlayer& shared, pennon_core::Request request,
                                       pennon_core::FetchKind kind);
// The same for a data load, which a remote movie makes only where the
// target's policy files let it (core/fetch/policy_files.hpp).
pennon::Future<FullResult> fetch_data_whole(const std::shared_ptr<pennon_core::SharedPlayer>& shared,
                                            pennon_core::Request request, pennon_core::FetchKind kind,
                                            const pennon_core::Requester& who);

}  // namespace pennon_loading
