#pragma once
// An answer whose headers arrived becomes the player's response, or HttpNotOk
// for a status outside 200-299.
#include <string>

#include "core/backend/navigator.hpp"
#include "frontend-utils/navigator/cache/http_cache.hpp"
#include "frontend-utils/navigator/fetch/response.hpp"
#include "frontend-utils/navigator/send.hpp"

namespace pennon_navigator {

// With a cache, a 200 answer is offered for keeping and the body's bytes are
// teed to it.
pennon_core::FetchResult downloaded(Sent sent, const std::string& requested,
                                    std::optional<cache::HttpCache> cache = std::nullopt,
                                    fetch::BodyAdmission admits = &fetch::admits_body);

}  // namespace pennon_navigator
