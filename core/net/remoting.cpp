/*
 * Sends a connection's queued calls to their gateway and hands the replies back to the responders.
 * flush_queue turns the queue into a FlushJob; run_flush_job writes the packet, posts it, decodes
 * the answer and calls the responders. The player's mutex is taken only for the steps that touch
 * the player and is released before either wait. A failed submission reaches the connection as a
 * status instead of failing the future.
 */
#include "core/net/remoting.hpp"

#include <mutex>

#include "base/log.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/amf_guard.hpp"

namespace pennon_core {
namespace {

constexpr const char* kRemotingTarget = "pennon_core::net_connection";

// Callers hold the player's mutex. The step comes first, so that script actions it queues run in
// the same update, and the collection comes last.
void update_player(Player& player, FnRef<void(UpdateContext&)> step) {
    player.mutate_with_update_context(step);
    player.run_actions();
    player.update_drag();
    player.collect_garbage();
}

// Locks the player's mutex itself, so run_flush_job calls it only where it does not hold the lock.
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
    // The swap leaves the connection an empty queue at once, while the headers below are copied
    // and stay for later packets.
    queue.swap(remoting.outgoing_queue);
    FlushJob job;
    job.packet.version = lso_codec::AmfVersion::AMF0;
    job.packet.headers = remoting.headers;
    job.packet.messages.reserve(queue.size());
    job.responders.reserve(queue.size());
    for (QueuedCall& call : queue) {
        job.packet.messages.push_back(std::move(call.message));
        // Pushed even when there is none, so that responder i stays beside message i: the reply
        // lookup in run_flush_job counts on it.
        job.responders.push_back(std::move(call.responder));
    }
    job.url = remoting.url;
    job.connection = key;
    return job;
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
        // The lock ends with this block, before the co_await, so it is not held while the
        // coroutine is suspended.
        std::lock_guard lock(shared->mutex);
        fetching.emplace(fetch_data(shared, std::move(request), FetchKind::Other, job.who));
    }
    FetchResult response = co_await std::move(*fetching);
    if (!response && response.error().error.kind() == LoadError::Kind::SecurityViolation) {
        std::lock_guard lock(shared->mutex);
        update_player(*shared->player, [&](UpdateContext& ctx) {
            PENNON_WARN(kRemotingTarget, "AMF Packet to {} refused: {}", job.url, response.error().error.display());
            NetConnections::send_prohibited_status(ctx, job.connection, job.url,
                                                   "Error #2048: " + response.error().error.display());
        });
        co_return LoadResult{};
    }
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
    // An unreadable answer calls no responder and sends no status; only nesting that is too deep
    // is logged.
    auto replies = decode_remoting_answer(*body);
    if (!replies) {
        if (replies.error() == AnswerRefusal::TooDeep)
            amf_guard::log_refused("a NetConnection response", "the value nests too deep");
        co_return LoadResult{};
    }
    std::lock_guard lock(shared->mutex);
    update_player(*shared->player, [&](UpdateContext& ctx) {
        for (const RemotingReply& reply : *replies) {
            // Call numbers start at 1: with two responders, 1 and 2 pick indexes 0 and 1, while 0
            // and 3 are skipped.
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
