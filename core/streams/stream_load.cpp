/*
 * Carries a stream's download from request to last chunk as a coroutine that touches the player
 * only in short locked updates. It awaits the response and any policy answer, reserves room for an
 * announced length, then appends chunk after chunk to the source's buffer. No lock is held across
 * an await, so a script may replace or close the playback in between; the updates that write to
 * the source therefore first compare the stream's source with the weak target. However the chunk
 * loop ends for a source still current, the expected length is cleared to mark the download as
 * over.
 */
#include "core/streams/stream_load.hpp"

#include <algorithm>
#include <mutex>

#include <fmt/format.h>

#include "base/log.hpp"
#include "base/quoted.hpp"
#include "core/fetch/policy_files.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "memory/alloc_admission.hpp"

namespace pennon_streams {

using pennon_core::LoadError;
using pennon_core::UpdateContext;

namespace {

constexpr const char* kLoadTarget = "pennon_core::streams";
constexpr std::uint64_t kUnweighedBytes = std::uint64_t{1} << 20;

bool stream_growth_admitted(std::uint64_t capacity) {
    // Capacities under 1 MiB (1 << 20 bytes) skip the admission check.
    if (capacity < kUnweighedBytes) return true;
    return pennon_memory::alloc_admission::admits_weighed(capacity, pennon_memory::alloc_admission::Kind::Needed,
                                                          "a NetStream's buffer");
}

// One player update: the step, then the queued actions, dragging and a
// collection step.
template <class F>
void stream_update(pennon_core::SharedPlayer& shared, F&& step) {
    // Held over the step and the follow-up work alike, so no other holder of the mutex sees the
    // player between them.
    std::lock_guard lock(shared.mutex);
    auto& player = *shared.player;
    player.mutate_with_update_context([&](UpdateContext& ctx) { step(ctx); });
    player.run_actions();
    player.update_drag();
    player.collect_garbage();
}

void log_load_error(const std::string& url, const LoadError& error) {
    PENNON_ERROR(kLoadTarget, "Error during netstream load of {}: {}", pennon::debug_quoted(url), error.display());
}

}  // namespace

bool grow_stream_buffer(pennon_common::Buffer& buffer, std::uint64_t more) {
    const std::uint64_t have = buffer.len();
    const std::uint64_t capacity = buffer.capacity();
    // With 900 bytes held, a capacity of 1000 and 200 more to come, the need is 1100: a total of
    // 2000 is tried first, then 1100.
    const std::uint64_t need = have + more;
    if (need <= capacity) return true;
    // Doubling keeps appends cheap; when memory refuses the double, the bare
    // need may still fit.
    const std::uint64_t doubled = std::max(need, capacity * 2);
    for (const std::uint64_t target : {doubled, need}) {
        // Where size_t is narrower than 64 bits, the cast below would cut off a larger target, so
        // such a target is passed over.
        if (target > SIZE_MAX || !stream_growth_admitted(target)) continue;
        if (buffer.try_reserve_total(static_cast<std::size_t>(target))) return true;
    }
    // No room was gained; the caller must not append and ends the load instead.
    return false;
}

pennon::Future<pennon_core::LoadResult> load_netstream(std::shared_ptr<pennon_core::SharedPlayer> shared,
                                                       pennon_gc::DynamicRoot<NetStreamData> root,
                                                       std::weak_ptr<NetStreamSource> target,
                                                       pennon_core::Request request) {
    // Copied because the request is moved into the fetch, while the policy lookup and the error
    // log still need the address.
    const std::string url = request.url;
    pennon::Future<pennon_core::FetchResult> fetching = [&] {
        // The lock covers only the start of the fetch and is released when the lambda returns;
        // keeping it through the await would block the updates that move the player on.
        std::lock_guard lock(shared->mutex);
        return shared->player->fetch(std::move(request), pennon_core::FetchKind::Other);
    }();
    pennon_core::FetchResult fetched = co_await fetching;
    if (!fetched) {
        // The error's own URL is preferred, and the requested one stands in when it is empty.
        log_load_error(fetched.error().url.empty() ? url : fetched.error().url, fetched.error().error);
        stream_update(*shared, [&](UpdateContext& ctx) { (void)ctx.root.dynamic_roots.fetch(root); });
        co_return pennon_core::LoadResult{};
    }
    std::unique_ptr<pennon_core::SuccessResponse> response = std::move(*fetched);
    const std::string response_url = response->url();
    // A stream whose play asked for its origin's policy file
    // (NetStream.checkPolicyFile) plays once the answer is in, so that
    // whether the movie may read its pictures and samples is known.
    pennon_core::PolicyAnswer answer;
    {
        std::lock_guard lock(shared->mutex);
        answer.entry = pennon_core::pixel_policy_entry(*shared->player, url);
    }
    // Without a policy entry there is nothing to wait for, and the load goes straight on.
    if (answer.entry) (void)co_await answer;

    // Two layers are checked: the length could be read, and one was given. Failing either, the
    // expected length stays as it was.
    if (auto announced = response->expected_length(); announced && *announced) {
        const std::uint64_t length = **announced;
        stream_update(*shared, [&](UpdateContext& ctx) {
            NetStream stream = ctx.root.dynamic_roots.fetch(root);
            // An expired target locks to null, which never equals the stream's live source, so
            // closed and replaced playbacks both stop here.
            if (stream->source != target.lock()) return;
            auto& source = *stream->source;
            const std::uint64_t have = source.buffer.len();
            // A server may announce any length: at most a bounded piece is
            // reserved before the bytes come; a refusal only loses it.
            if (length > have) {
                const std::uint64_t room = std::min(length, have + kMaxStreamReservation);
                if (stream_growth_admitted(room)) (void)source.buffer.try_reserve_total(room);
            }
            // Recorded even when the reservation was refused or cut short, since the byte total
            // reported to scripts depends on it.
            source.expected_length = length;
        });
    }

    for (;;) {
        pennon::Future<pennon_core::ChunkResult> next = response->next_chunk();
        pennon_core::ChunkResult chunk = co_await next;
        bool ended = false;
        stream_update(*shared, [&](UpdateContext& ctx) {
            NetStream stream = ctx.root.dynamic_roots.fetch(root);
            // A strong copy keeps this source alive to the end of the step, even if the status
            // handler below calls play or close and the stream drops it.
            std::shared_ptr<NetStreamSource> source = stream->source;
            // A newer play replaced the playback this load was for.
            if (source != target.lock()) {
                ended = true;
                return;
            }
            if (!chunk) {
                // A failed chunk ends the load: asking again could spin.
                log_load_error(response_url, chunk.error());
                source->expected_length.reset();
                ended = true;
                return;
            }
            // A result without bytes marks the regular end of the body.
            if (!*chunk) {
                source->expected_length.reset();
                ended = true;
                return;
            }
            const auto& bytes = **chunk;
            if (!grow_stream_buffer(source->buffer, bytes.size())) {
                log_load_error(response_url,
                               LoadError(LoadError::Kind::FetchError,
                                         fmt::format("out of memory: no room for a body of {} bytes",
                                                     std::uint64_t{source->buffer.len()} + bytes.size())));
                source->expected_length.reset();
                ended = true;
                return;
            }
            source->buffer.append(bytes);
            // Runs for each chunk; a stream already listed is not added again, and one that left
            // the list is ticked again now that it has new data.
            add_playing_stream(ctx, stream);
            const StatusPair full[] = {{"code", "NetStream.Buffer.Full"}, {"level", "status"}};
            // Sent after the append, so a handler asking for the bytes loaded already counts this
            // chunk.
            trigger_status_event(ctx, stream, full);
        });
        // A return inside the lambda leaves only the update, so the flag carries the decision out
        // to the loop.
        if (ended) break;
    }
    co_return pennon_core::LoadResult{};
}

}  // namespace pennon_streams
