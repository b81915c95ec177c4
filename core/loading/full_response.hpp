#pragma once
// The step every data load shares: a pending fetch turned into the whole
// answer, its body read whole by the navigator when it has no length or
// memory admits its announced one, else piece by piece into a buffer that
// grows through the memory admission.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "base/future.hpp"
#include "core/backend/navigator.hpp"

namespace pennon_loading {

struct FullResponse {
    // As the navigator handed it over (a block a ByteArray can take over).
    pennon_core::Body body;
    std::string url;  // the final URL
    std::uint16_t status = 0;
    bool redirected = false;
};
using FullResult = std::expected<FullResponse, pennon_core::ErrorResponse>;

pennon::Future<FullResult> wait_for_full_response(pennon::Future<pennon_core::FetchResult> fetch);

// The body of an answer that arrived, whole; a failure carries the answer's URL.
pennon::Future<FullResult> read_full_body(std::unique_ptr<pennon_core::SuccessResponse> response);

}  // namespace pennon_loading
