#include "core/net/remoting.hpp"

#include <charconv>
#include <mutex>

#include "base/log.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/amf_guard.hpp"

namespace pennon_core {
namespace {

constexpr const char* kRemotingTarget = "pennon_core::net_connection";

std::uint32_t be16_at(std::span<const std::uint8_t> b, std::size_t at) {
    return (std::uint32_t{b[at]} << 8) | b[at + 1];
}

// Skips a 2-byte-length string; false when the body is too short.
bool skip_text(amf_guard::Scan& scan, std::span<const std::uint8_t> body) {
    if (scan.remaining() < 2) return false;
    const std::size_t at = scan.position();
    return scan.skip(2) && scan.skip(be16_at(body, at));
}

// False only when a value nests past the budget; a short body is left to the reader.
bool pre_scan(std::span<const std::uint8_t> body, std::uint32_t budget) {
    if (body.size() < 4) return true;
    amf_guard::Scan scan(body, budget);
    const std::uint32_t headers = be16_at(body, 2);
    if (!scan.skip(4)) return true;
    for (std::uint32_t i = 0; i < headers; ++i) {
        if (!skip_text(scan, body) || !scan.skip(5)) return true;
        if (!scan.value(amf_guard::Mode::Amf0)) return false;
        if (scan.ended()) return true;
    }
    if (scan.remaining() < 2) return true;
    const std::uint32_t messages = be16_at(body, scan.position());
    scan.skip(2);
    for (std::uint32_t i = 0; i < messages; ++i) {
        if (!skip_text(scan, body) || !skip_text(scan, body) || !scan.skip(4)) return true;
        if (!scan.value(amf_guard::Mode::Amf0)) return false;
        if (scan.ended()) return true;
    }
    return true;
}

void update_player(Player& player, FnRef<void(UpdateContext&)> step) {
    player.mutate_with_update_context(step);
    player.run_actions();
    player.update_drag();
    player.collect_garbage();
}

void fail(SharedPlayer& shared, const FlushJob& job, const std::string& url, const LoadError& error) {
    std::lock_guard lock(shared.mutex);
    update_player(*shared.player, [&](UpdateContext& ctx) {
        PENNON_ERROR(kRemotingTarget, "Couldn't submit AMF Packet to {}: {}", url, error.display());
        NetConnections::send_failure_status(ctx, job.connection, url);
    });
}

}  // namespace

FlushJob flush_queue(FlashRemoting& remoting, ConnectionKey key) {
    std::vector<QueuedCall> queue;
    queue.swap(remoting.outgoing_queue);
    FlushJob job;
    job.packet.version = lso_codec::AmfVersion::AMF0;
    job.packet.headers = remoting.headers;
    job.packet.messages.reserve(queue.size());
    job.responders.reserve(queue.size());
    for (QueuedCall& call : queue) {
        job.packet.messages.push_back(std::move(call.message));
        job.responders.push_back(std::move(call.responder));
    }
    job.url = remoting.url;
    job.connection = key;
    return job;
}

std::optional<ReplyAddress> parse_reply_address(std::string_view uri) {
    if (uri.size() < 10 || uri.front() != '/') return std::nullopt;
    ReplyAddress a;
    std::string_view number;
    constexpr std::string_view kStatus = "/onStatus", kResult = "/onResult";
    if (uri.ends_with(kStatus)) {
        a.callback = ResponderCallback::Status;
        number = uri.substr(1, uri.size() - 1 - kStatus.size());
    } else if (uri.ends_with(kResult)) {
        a.callback = ResponderCallback::Result;
        number = uri.substr(1, uri.size() - 1 - kResult.size());
    } else {
        return std::nullopt;
    }
    if (!number.empty() && number.front() == '+') number.remove_prefix(1);
    if (number.empty()) return std::nullopt;
    for (const char c : number)
        if (c < '0' || c > '9') return std::nullopt;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), a.call);
    if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return a;
}

std::expected<std::vector<RemotingReply>, AnswerRefusal> decode_remoting_answer(std::span<const std::uint8_t> body,
                                                                                std::uint32_t budget) {
    if (!pre_scan(body, budget)) return std::unexpected(AnswerRefusal::TooDeep);
    auto packet = lso_codec::packet::read_packet(body);
    if (!packet) return std::unexpected(AnswerRefusal::Invalid);
    std::vector<RemotingReply> replies;
    for (auto& m : packet->messages)
        if (auto address = parse_reply_address(m.target_uri.view()))
            replies.push_back(RemotingReply{*address, std::move(m.contents)});
    return replies;
}

std::expected<std::vector<RemotingReply>, AnswerRefusal> decode_remoting_answer(std::span<const std::uint8_t> body) {
    return decode_remoting_answer(body, amf_guard::Scan(body).budget());
}

pennon::Future<LoadResult> run_flush_job(std::shared_ptr<SharedPlayer> shared, FlushJob job) {
    auto bytes = lso_codec::packet::write::write_to_bytes(job.packet);
    if (!bytes) {
        // Counts or lengths past the format: reported as a failed submission.
        fail(*shared, job, job.url, LoadError(LoadError::Kind::FetchError, "the AMF packet is too large to write"));
        co_return LoadResult{};
    }
    Request request;
    request.url = job.url;
    request.method = NavigationMethod::Post;
    request.body.emplace(std::move(*bytes), "application/x-amf");
    std::optional<pennon::Future<FetchResult>> fetching;
    {
        std::lock_guard lock(shared->mutex);
        fetching.emplace(shared->player->fetch(std::move(request), FetchKind::Other));
    }
    FetchResult response = co_await std::move(*fetching);
    if (!response) {
        fail(*shared, job, response.error().url, response.error().error);
        co_return LoadResult{};
    }
    const std::string url = (*response)->url();
    pennon::Future<BodyResult> reading = (*response)->body();
    BodyResult body = co_await std::move(reading);
    if (!body) {
        fail(*shared, job, url, body.error());
        co_return LoadResult{};
    }
    auto replies = decode_remoting_answer(*body);
    if (!replies) {
        if (replies.error() == AnswerRefusal::TooDeep)
            amf_guard::log_refused("a NetConnection response", "the value nests too deep");
        co_return LoadResult{};
    }
    std::lock_guard lock(shared->mutex);
    update_player(*shared->player, [&](UpdateContext& ctx) {
        for (const RemotingReply& reply : *replies) {
            if (reply.address.call == 0 || reply.address.call > job.responders.size()) continue;
            const auto& responder = job.responders[reply.address.call - 1];
            if (!responder) continue;
            const ResponderHandle handle = responder->clone();
            handle.call(ctx, reply.address.callback, reply.value);
        }
    });
    co_return LoadResult{};
}

}  // namespace pennon_core
