/*
 * Collects a response's chunks into one body and, where a background decompression starts, feeds
 * it the same bytes as they come. Whether to start is decided once, when at least 8 bytes are in.
 * After the last chunk, finish has to come before the wait for the result. A decompression that
 * fails or is cancelled just leaves swf_buf empty; the body is returned whole either way.
 */
#include "core/loading/swf_download.hpp"

#include "base/block_on.hpp"
#include "core/common/movie_decompress.hpp"
#include "core/loading/body_buffer.hpp"

namespace pennon_loading {

namespace {

using pennon_common::tag_utils::BackgroundDecompress;
using pennon_common::tag_utils::DecompressResult;
using pennon_core::ErrorResponse;

}  // namespace

// Named, not anonymous: the coroutine frame of wait_for_full_swf_response,
// which has linkage, holds one.
namespace swf_download_waits {

// A chunk's future, noting whether any poll found it not ready.
struct Watched {
    pennon::Future<pennon_core::ChunkResult>& future;
    bool& waited;
    pennon::Poll<pennon_core::ChunkResult> poll(const pennon::Waker& waker) {
        auto p = future.poll(waker);
        // Only ever set, never cleared: one pending poll marks the whole download as having
        // waited.
        if (p.is_pending()) waited = true;
        return p;
    }
};

}  // namespace swf_download_waits
using swf_download_waits::Watched;

pennon::Future<SwfDownloadResult> wait_for_full_swf_response(std::unique_ptr<pennon_core::SuccessResponse> response,
                                                             pennon_core::LoadBehavior behavior) {
    SwfDownload out;
    out.url = response->url();
    out.status = response->status();
    out.redirected = response->redirected();
    BodyBuffer body;
    if (auto length = response->expected_length()) body.reserve_announced(*length);

    bool decided = false;
    std::optional<BackgroundDecompress> background;
    bool had_to_wait = false;
    for (;;) {
        pennon::Future<pennon_core::ChunkResult> next = response->next_chunk();
        Watched watched{next, had_to_wait};
        pennon_core::ChunkResult chunk = co_await watched;
        if (!chunk) co_return std::unexpected(ErrorResponse{std::move(out.url), std::move(chunk.error())});
        // An empty chunk marks the end of the body.
        if (!*chunk) break;
        if (auto appended = body.append(**chunk); !appended)
            co_return std::unexpected(ErrorResponse{std::move(out.url), std::move(appended.error())});
        if (background) {
            // The body has its copy by now, so the chunk can be given away.
            background->send_chunk(std::move(**chunk));
        } else if (!decided && body.size() >= 8) {
            // Decided once, on everything received so far: the chunk itself
            // when it is all that came.
            decided = true;
            // A first chunk of 100 bytes is moved over as it is. With 5 bytes and then 100, the
            // body holds 105, so the start gets the collected bytes, or the first 5 would be
            // missing.
            background = body.size() == (**chunk).size() ? BackgroundDecompress::start_taking(std::move(**chunk))
                                                         : BackgroundDecompress::start(body.bytes());
        }
    }
    // The URL, status and redirect flag were copied at the top, so the response can go before the
    // wait for the decompression.
    response.reset();

    if (background) {
        background->finish();
        std::expected<DecompressResult, pennon::Canceled> result = std::unexpected(pennon::Canceled{});
        if (behavior == pennon_core::LoadBehavior::Streaming || had_to_wait) {
            result = pennon::block_on(background->result());
        } else {
            result = co_await background->result();
        }
        // Two layers to pass: the wait may have been cancelled, and the decompression itself may
        // have failed.
        if (result && *result) out.swf_buf = std::move(**result);
    }
    out.body = std::move(body).take();
    co_return std::move(out);
}

}  // namespace pennon_loading
