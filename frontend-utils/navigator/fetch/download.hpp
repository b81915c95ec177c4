#pragma once
// A body still arriving. While a listed file kind's body is read, 15 s
// without a byte downloads it once more on a new connection; when the new
// answer announces the same content, the bytes already handed out are skipped
// and the body goes on.
#include <cstdint>
#include <optional>

#include "base/future.hpp"
#include "core/backend/navigator.hpp"
#include "frontend-utils/navigator/http_client.hpp"
#include "frontend-utils/navigator/send.hpp"

namespace pennon_navigator::fetch {

inline constexpr std::chrono::seconds stall_limit{15};

struct Download {
    HttpResponse response;
    std::optional<Retry> retry;
    std::uint64_t received = 0;

    pennon_core::ChunkResult read_chunk(HttpResponse::Piece piece);
};

struct DownloadTee;

// The next piece of `download`'s body; the download (and the tee) must
// outlive the future. A restart stops the tee's keeping and reporting.
pennon::Future<pennon_core::ChunkResult> chunk(Download& download, DownloadTee* tee = nullptr);

// The same for a body collected into the reader's storage (see
// HttpResponse::collect_into): bytes stored, the storage full, or the end.
// A restart carries the storage over to the new answer, which skips what it
// already holds.
using GatherResult = std::expected<HttpResponse::Collected, pennon_core::LoadError>;
pennon::Future<GatherResult> gather(Download& download, DownloadTee* tee = nullptr);

}  // namespace pennon_navigator::fetch
