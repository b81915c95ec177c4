#pragma once
// The network future of a fetch: a kept copy from the disk cache when it is
// fresh and the disk delivers in time, a conditional request for a stale one,
// the disk raced against the network when the disk is late.
#include <optional>

#include "core/backend/navigator.hpp"
#include "frontend-utils/navigator/cache/http_cache.hpp"
#include "frontend-utils/navigator/fetch/response.hpp"
#include "frontend-utils/navigator/send.hpp"

namespace pennon_navigator {

pennon::Future<pennon_core::FetchResult> network_fetch(Clients clients, pennon_url::Url url,
                                                       pennon_core::Request request,
                                                       std::optional<cache::HttpCache> cache,
                                                       fetch::BodyAdmission admits = &fetch::admits_body);

// The player's response made of a kept body.
std::unique_ptr<fetch::Response> kept_response(const cache::Entry& entry, pennon_core::Body body,
                                               const std::string& requested, pennon_platform::Instant lookup);

}  // namespace pennon_navigator
