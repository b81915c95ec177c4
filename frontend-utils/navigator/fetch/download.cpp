#include "frontend-utils/navigator/fetch/download.hpp"

#include "base/log.hpp"
#include "base/try.hpp"
#include "frontend-utils/navigator/fetch/error_message.hpp"
#include "frontend-utils/navigator/fetch/tee.hpp"
#include "frontend-utils/navigator/timers.hpp"

namespace pennon_navigator::fetch {
// Named, not anonymous: the coroutine frames of chunk and gather, which have
// linkage, hold these.
namespace download_waits {

// Ready once the stall limit has passed since the body last moved. The
// deadline follows the transfer's own bytes, which need not wake the reader.
struct Silence {
    std::optional<Sleep> timer;
    bool passed(const HttpResponse& response, const pennon::Waker& w) {
        const pennon_platform::Instant deadline = response.moved() + stall_limit;
        if (!timer || timer->deadline() != deadline) timer.emplace(deadline);
        return timer->poll(w).is_ready();
    }
};

// The next piece, or none once the stall limit passed while waiting for it.
// Awaited as a named value: GCC 12 may destroy an awaited temporary twice.
struct PieceOrStall {
    HttpResponse& response;
    Silence silence;
    pennon::Poll<std::optional<HttpResponse::Piece>> poll(const pennon::Waker& w) {
        auto p = response.poll_chunk(w);
        if (p.is_ready()) return std::optional<HttpResponse::Piece>(p.take());
        if (silence.passed(response, w)) return std::optional<HttpResponse::Piece>();
        return pennon::pending;
    }
};

// The next progress, or none once the stall limit passed while waiting.
struct ProgressOrStall {
    HttpResponse& response;
    Silence silence;
    pennon::Poll<std::optional<HttpResponse::Progress>> poll(const pennon::Waker& w) {
        auto p = response.poll_collected(w);
        if (p.is_ready()) return std::optional<HttpResponse::Progress>(p.take());
        if (silence.passed(response, w)) return std::optional<HttpResponse::Progress>();
        return pennon::pending;
    }
};

}  // namespace download_waits
namespace {

using download_waits::PieceOrStall;
using download_waits::ProgressOrStall;

using pennon_core::ChunkResult;
using pennon_core::LoadError;

LoadError fetch_error(std::string text) { return LoadError(LoadError::Kind::FetchError, std::move(text)); }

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

// The first steps of a restart: the new answer on a new connection, accepted
// when it announces the same content; it becomes the download's response.
pennon::Future<std::expected<void, LoadError>> answer_again(Download& d, Retry retry, DownloadTee* tee,
                                                            const std::string& shown) {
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
    co_return std::expected<void, LoadError>();
}

LoadError shorter_again(const std::string& shown) {
    return fetch_error(fmt::format("{} was shorter when downloaded again", shown));
}

pennon::Future<ChunkResult> restart(Download& d, Retry retry, DownloadTee* tee) {
    const std::string shown(logged(d.response.url().href()));
    auto again = answer_again(d, std::move(retry), tee, shown);
    PENNON_CO_TRY_VOID(co_await again);
    std::uint64_t skip = d.received;
    for (;;) {
        HttpResponse::Piece piece = co_await d.response.chunk();
        if (!piece) co_return std::unexpected(fetch_error(error_message(piece.error())));
        if (!*piece) {
            if (skip > 0) co_return std::unexpected(shorter_again(shown));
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

// What collecting gave, as the reader sees it; stored bytes count as received.
GatherResult collected_result(Download& d, HttpResponse::Progress p, const std::string& shown) {
    if (!p) return std::unexpected(fetch_error(error_message(p.error())));
    if (p->kind == HttpResponse::Collected::Kind::Added) d.received += p->added;
    if (p->kind == HttpResponse::Collected::Kind::End && d.response.collect_skip_left() > 0)
        return std::unexpected(shorter_again(shown));
    return *p;
}

// A restart of a collected body: the storage (the bytes received) moves to
// the new answer, which drops as many of its first bytes.
pennon::Future<GatherResult> restart_collecting(Download& d, Retry retry, DownloadTee* tee) {
    const std::string shown(logged(d.response.url().href()));
    const std::uint64_t limit = d.response.collect_limit();
    Room storage = d.response.take_collected().first;
    // Bytes stored since the reader last looked are the player's as well.
    d.received = storage.size();
    auto again = answer_again(d, std::move(retry), tee, shown);
    PENNON_CO_TRY_VOID(co_await again);
    d.response.collect_into(std::move(storage), d.received, limit);
    HttpResponse::Progress p = co_await d.response.collected();
    co_return collected_result(d, std::move(p), shown);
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
    PieceOrStall wait{d.response, {}};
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

pennon::Future<GatherResult> gather(Download& d, DownloadTee* tee) {
    std::optional<Retry> retry = std::exchange(d.retry, std::nullopt);
    if (!retry) {
        HttpResponse::Progress p = co_await d.response.collected();
        co_return collected_result(d, std::move(p), std::string(logged(d.response.url().href())));
    }
    ProgressOrStall wait{d.response, {}};
    std::optional<HttpResponse::Progress> progress = co_await wait;
    if (progress) {
        d.retry = std::move(retry);
        co_return collected_result(d, std::move(*progress), std::string(logged(d.response.url().href())));
    }
    if (d.received == 0 || d.response.header("ETag") || d.response.header("Last-Modified"))
        co_return co_await restart_collecting(d, std::move(*retry), tee);
    PENNON_WARN(log_target,
                "Loading {}: the body stopped for {} after {} bytes, and can't be downloaded again (no ETag or "
                "Last-Modified); waiting for it",
                logged(d.response.url().href()), duration_text(stall_limit), d.received);
    HttpResponse::Progress p = co_await d.response.collected();
    co_return collected_result(d, std::move(p), std::string(logged(d.response.url().href())));
}

}  // namespace pennon_navigator::fetch
