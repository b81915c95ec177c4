#include "core/loading/full_response.hpp"

#include "base/try.hpp"
#include "core/loading/body_buffer.hpp"

namespace pennon_loading {

using pennon_core::ErrorResponse;

pennon::Future<FullResult> read_full_body(std::unique_ptr<pennon_core::SuccessResponse> response) {
    FullResponse full;
    full.url = response->url();
    full.status = response->status();
    full.redirected = response->redirected();
    const auto length = response->expected_length();
    // The navigator reads the body whole, straight into the room the player
    // keeps, rather than in pieces copied here one by one; it holds a body
    // without a length to the memory admission as it grows. An announced
    // length memory refuses is read in pieces, to fail where the bytes do.
    if (length && (!*length || (**length > 0 && body_admitted(**length)))) {
        pennon::Future<pennon_core::BodyResult> whole = response->body();
        pennon_core::BodyResult got = co_await whole;
        if (!got) co_return std::unexpected(ErrorResponse{std::move(full.url), std::move(got.error())});
        full.body = std::move(*got);
        co_return std::move(full);
    }
    BodyBuffer body;
    if (length) body.reserve_announced(*length);
    for (;;) {
        pennon::Future<pennon_core::ChunkResult> next = response->next_chunk();
        pennon_core::ChunkResult chunk = co_await next;
        if (!chunk) co_return std::unexpected(ErrorResponse{std::move(full.url), std::move(chunk.error())});
        if (!*chunk) break;
        if (auto appended = body.append(**chunk); !appended)
            co_return std::unexpected(ErrorResponse{std::move(full.url), std::move(appended.error())});
    }
    full.body = std::move(body).take();
    co_return std::move(full);
}

pennon::Future<FullResult> wait_for_full_response(pennon::Future<pennon_core::FetchResult> fetch) {
    pennon_core::FetchResult fetched = co_await fetch;
    PENNON_CO_TRY_VOID(fetched);
    pennon::Future<FullResult> reading = read_full_body(std::move(*fetched));
    co_return co_await reading;
}

}  // namespace pennon_loading
