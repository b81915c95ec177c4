#include "frontend-utils/navigator/fetch/download.hpp"

#include "base/log.hpp"
#include "frontend-utils/navigator/fetch/error_message.hpp"
#include "frontend-utils/navigator/fetch/tee.hpp"
#include "frontend-utils/navigator/timers.hpp"

namespace pennon_navigator::fetch {
namespace {

using pennon_core::ChunkResult;
using pennon_core::LoadError;

LoadError fetch_error(std::string text) { return LoadError(LoadError::Kind::FetchError, std::move(text)); }

// The next piece, or none once the stall limit passed while waiting for it.
// Awaited as a named value: GCC 12 may destroy an awaited temporary twice.
struct PieceOrStall {
    HttpResponse& response;
    std::optional<Sleep> timer;
    pennon::Poll<std::optional<HttpResponse::Piece>> poll(const pennon::Waker& w) {
        auto p = response.poll_chunk(w);
        if (p.is_ready()) return std::optional<HttpResponse::Piece>(p.take());
        if (!timer) timer.emplace(pennon_platform::now() + stall_limit);
        if (timer->poll(w).is_ready()) return std::optional<HttpResponse::Piece>();
        return pennon::pending;
    }
};

// The new answer announces what the first did: status 200, and each of the
// first's Content-Length, ETag and Last-Modified unchanged.
bool same_content(const HttpResponse& first, const HttpResponse& again) {
    if (again.status() != 200) return false;
    for (std::string_view name : {"Content-Length", "ETag", "Last-Modified"}) {
        auto before = first.header(name);
        if (!before) continue;
        auto now = again.header(name);
        if (!now || *now != *before) return false;
    }
    return true;
}

pennon::Future<ChunkResult> restart(Download& d, Retry retry, DownloadTee* tee) {
    const std::string url_text = d.response.url().href();
    const std::string shown(logged(url_text));
    const std::string host = d.response.url().host().value_or("");
    PENNON_WARN(log_target,
                "Loading {} (host {}): the body stopped for {} after {} bytes ({}); downloading it again on a new "
                "connection",
                shown, host, duration_text(stall_limit), d.received, d.response.version());
    if (tee) tee->restarted();
    const auto start = pennon_platform::now();
    Answer answer = co_await retry.client->execute(std::move(retry.request));
    if (!answer) {
        PENNON_WARN(log_target, "Loading {} again failed: {}", shown, error_message(answer.error()));
        co_return std::unexpected(fetch_error(error_message(answer.error())));
    }
    if (!same_content(d.response, *answer)) {
        PENNON_WARN(log_target, "Loading {} again gave another answer ({}): failing it", shown,
                    status_text(answer->status()));
        co_return std::unexpected(fetch_error(fmt::format("{} changed while it was downloaded again", shown)));
    }
    PENNON_WARN(log_target, "Loading {} again: answered after {} ({})", shown,
                duration_text(pennon_platform::now() - start), answer->version());
    d.response = std::move(*answer);
    std::uint64_t skip = d.received;
    for (;;) {
        HttpResponse::Piece piece = co_await d.response.chunk();
        if (!piece) co_return std::unexpected(fetch_error(error_message(piece.error())));
        if (!*piece) {
            if (skip > 0)
                co_return std::unexpected(fetch_error(fmt::format("{} was shorter when downloaded again", shown)));
            co_return std::optional<std::vector<std::uint8_t>>();
        }
        auto& bytes = **piece;
        if (skip >= bytes.size()) {
            skip -= bytes.size();
            continue;
        }
        std::vector<std::uint8_t> rest(bytes.begin() + static_cast<std::ptrdiff_t>(skip), bytes.end());
        d.received += rest.size();
        co_return std::optional<std::vector<std::uint8_t>>(std::move(rest));
    }
}

}  // namespace

ChunkResult Download::read_chunk(HttpResponse::Piece piece) {
    if (!piece) return std::unexpected(fetch_error(error_message(piece.error())));
    if (*piece) received += (*piece)->size();
    return std::move(*piece);
}

pennon::Future<ChunkResult> chunk(Download& d, DownloadTee* tee) {
    std::optional<Retry> retry = std::exchange(d.retry, std::nullopt);
    if (!retry) co_return d.read_chunk(co_await d.response.chunk());
    PieceOrStall wait{d.response, std::nullopt};
    std::optional<HttpResponse::Piece> piece = co_await wait;
    if (piece) {
        d.retry = std::move(retry);
        co_return d.read_chunk(std::move(*piece));
    }
    if (d.received == 0 || d.response.header("ETag") || d.response.header("Last-Modified"))
        co_return co_await restart(d, std::move(*retry), tee);
    PENNON_WARN(log_target,
                "Loading {}: the body stopped for {} after {} bytes, and can't be downloaded again (no ETag or "
                "Last-Modified); waiting for it",
                logged(d.response.url().href()), duration_text(stall_limit), d.received);
    co_return d.read_chunk(co_await d.response.chunk());
}

}  // namespace pennon_navigator::fetch
