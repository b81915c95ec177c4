/*
 * Serves fetches and game sockets out of a ReplayState. A fetch is looked up at the moment of the
 * call, then replay_answer waits out the delay and yields an error or a ReplayResponse. A socket
 * connection picks one recorded conversation by "host:port" and replay_playback, run by the inner
 * navigator, sends its steps to the player. The served counters advance per call, so the order of
 * requests decides which recorded answer each one gets.
 */
#include "frontend-utils/navigator/session/replay_navigator.hpp"

#include <fmt/format.h>

#include <thread>

#include "base/log.hpp"
#include "frontend-utils/navigator/fetch/error_message.hpp"
#include "frontend-utils/navigator/session/keys.hpp"
#include "platform/thread.hpp"

namespace pennon_navigator::session {
namespace {

using pennon_core::ErrorResponse;
using pennon_core::LoadError;
using ReplayBytes = std::vector<std::uint8_t>;

constexpr const char* replay_nav_target = "pennon_frontend_utils::backends::navigator::session";

pennon::Future<pennon_core::BodyResult> replay_body_ready(ReplayBytes bytes) { co_return bytes; }
pennon::Future<pennon_core::ChunkResult> replay_chunk_ready(std::optional<ReplayBytes> piece) { co_return piece; }

pennon::Future<pennon_core::FetchResult> replay_missed(std::string url) {
    co_return std::unexpected(
        ErrorResponse{url, LoadError(LoadError::Kind::FetchError, "not in the recording: " + url)});
}

// Takes the state and the record by value, because the coroutine can outlive the call that made it
// and still needs both after its wait.
pennon::Future<pennon_core::FetchResult> replay_answer(std::shared_ptr<ReplayState> state, FetchRec rec) {
    if (state->latency) co_await state->clock.sleep_until(state->clock.now() + rec.took);
    if (rec.error) {
        // A recorded error wins over any body. One with a status, such as 404, becomes an HTTP
        // error with that status and redirect flag; status 0 gives a plain fetch error.
        if (rec.status != 0)
            co_return std::unexpected(
                ErrorResponse{rec.final_url, LoadError::http_not_ok(*rec.error, rec.status, rec.redirected, 0)});
        co_return std::unexpected(ErrorResponse{rec.final_url, LoadError(LoadError::Kind::FetchError, *rec.error)});
    }
    // Stays empty when the record names no blob, and the answer is still a success.
    std::string body;
    if (rec.blob) {
        auto read = state->recording.blob(*rec.blob);
        if (!read)
            co_return std::unexpected(ErrorResponse{
                rec.final_url,
                LoadError(LoadError::Kind::FetchError, "recorded body unreadable: " + read.error().message())});
        body = std::move(*read);
    }
    std::optional<std::string> encoding;
    if (rec.encoding) {
        const auto name = fetch::encoding_for_label(*rec.encoding);
        // A label that maps to no known encoding leaves the response without one.
        if (!name.empty()) encoding = std::string(name);
    }
    co_return std::unique_ptr<pennon_core::SuccessResponse>(std::make_unique<ReplayResponse>(
        rec.final_url, ReplayBytes(body.begin(), body.end()), std::move(encoding), rec.status, rec.redirected));
}

// `bytes` matters only for a data step. A state name other than "connected" or "timed_out" counts
// as a failed connection.
pennon_core::SocketAction replay_action(const SocketStep& step, pennon_core::SocketKey key, std::string bytes) {
    if (const auto* s = std::get_if<SocketStep::State>(&step.what)) {
        const auto outcome = s->name == "connected"   ? pennon_core::ConnectOutcome::Connected
                             : s->name == "timed_out" ? pennon_core::ConnectOutcome::TimedOut
                                                      : pennon_core::ConnectOutcome::Failed;
        return pennon_core::SocketOpened{key, outcome};
    }
    if (std::holds_alternative<SocketStep::Close>(step.what)) return pennon_core::SocketClosed{key};
    return pennon_core::SocketReceived{key, ReplayBytes(bytes.begin(), bytes.end())};
}

// Offsets count from `base`, not from the previous step: with a base of 2 s, offsets of 0.1 s and
// 0.5 s fall due at 2.1 s and 2.5 s, so one late step doesn't push back the rest. The latency
// switch isn't consulted here, so sockets keep their recorded timing even when it is "0".
pennon::Future<pennon_core::LoadResult> replay_playback(std::shared_ptr<ReplayState> state,
                                                        std::vector<SocketStep> steps, std::chrono::nanoseconds base,
                                                        pennon_core::SocketKey key,
                                                        pennon_core::SocketActionSender actions) {
    for (const auto& step : steps) {
        co_await state->clock.sleep_until(base + step.offset);
        std::string bytes;
        if (const auto* d = std::get_if<SocketStep::Data>(&step.what)) {
            auto read = state->recording.blob(d->blob);
            if (!read) {
                PENNON_WARN(replay_nav_target, "Replay: recorded message unreadable: {}", read.error().message());
                // Only this message is skipped; later steps, including the close, are still
                // played.
                continue;
            }
            bytes = std::move(*read);
        }
        // Waits for room in the socket's share as a future: the player drains on this thread.
        if (co_await actions.send_when_room(replay_action(step, key, std::move(bytes)))) break;
    }
    co_return pennon_core::LoadResult();
}

}  // namespace

// Hands out what next_chunk has not yet taken, and leaves the cursor at the end, so a second call
// gives an empty body.
pennon::Future<pennon_core::BodyResult> ReplayResponse::body() {
    ReplayBytes rest(body_.begin() + static_cast<std::ptrdiff_t>(cursor_), body_.end());
    cursor_ = body_.size();
    return replay_body_ready(std::move(rest));
}

// A body of 150000 bytes comes as 65536, 65536 and 18928 bytes, then nullopt marks the end. An
// empty body gives nullopt at once.
pennon::Future<pennon_core::ChunkResult> ReplayResponse::next_chunk() {
    if (cursor_ >= body_.size()) return replay_chunk_ready(std::nullopt);
    const std::size_t n = std::min(chunk_size, body_.size() - cursor_);
    const auto from = body_.begin() + static_cast<std::ptrdiff_t>(cursor_);
    cursor_ += n;
    return replay_chunk_ready(ReplayBytes(from, from + static_cast<std::ptrdiff_t>(n)));
}

pennon::Future<pennon_core::FetchResult> ReplayNavigator::fetch(pennon_core::Request request) {
    // Methods other than Post are looked up as GET.
    const std::string method = request.method == pennon_core::NavigationMethod::Post ? "POST" : "GET";
    auto resolved = inner_->resolve_url(request.url);
    // A URL that can't be resolved is looked up by its raw text, so it ends as a miss or a match
    // rather than an error of its own.
    const std::string url = resolved ? inner_->pre_process_url(std::move(*resolved)).href() : request.url;
    const auto& rec = state_->recording;
    // Strict and loose matches count separately: an answer served by its strict key doesn't
    // advance the loose counter.
    if (auto it = rec.strict.find(strict_key(method, url)); it != rec.strict.end())
        return replay_answer(state_, ReplayState::find(it->second, state_->strict_served, it->first));
    if (auto it = rec.loose.find(loose_key(method, url)); it != rec.loose.end())
        return replay_answer(state_, ReplayState::find(it->second, state_->loose_served, it->first));
    // The warning appears once per method and URL, but each such request fails.
    state_->miss(fmt::format("{} {}", method, url));
    return replay_missed(url);
}

void ReplayNavigator::connect_socket(std::string host, std::uint16_t port, std::chrono::milliseconds,
                                     pennon_core::SocketKey key,
                                     pennon::ChannelReceiver<std::vector<std::uint8_t>> outgoing,
                                     pennon_core::SocketActionSender actions) {
    const std::string address = fmt::format("{}:{}", host, port);
    // Takes the count before raising it, so the first connection to an address gets 0. Unknown
    // addresses are counted too.
    const std::uint64_t n = state_->socket_served[address]++;
    const auto& sockets = state_->recording.sockets;
    const auto it = sockets.find(address);
    if (it == sockets.end() || it->second.empty()) {
        state_->miss("socket " + address);
        // Dropped when the player's side is already gone.
        (void)actions.send(pennon_core::SocketOpened{key, pennon_core::ConnectOutcome::Failed});
        return;
    }
    // Copies the steps, so playback holds its own list. With two recorded conversations, a third
    // connection plays the second one again.
    auto steps = it->second[std::min<std::uint64_t>(n, it->second.size() - 1)].steps;
    // The channel's receive blocks: what the movie sends is dropped on a
    // thread of its own until the movie closes its side.
    std::thread([outgoing = std::move(outgoing)]() mutable {
        (void)pennon_platform::set_current_thread_name("pennon-replay-out");
        // The thread captures only the receiver, so it can outlive this navigator and its state.
        while (outgoing.recv()) {}
    }).detach();
    // The replay time at this call becomes the base for the conversation's offsets.
    inner_->spawn_future(replay_playback(state_, std::move(steps), state_->clock.now(), key, std::move(actions)));
}

}  // namespace pennon_navigator::session
