/*
 * Wraps another navigator and records what passes through it, handing the results on to the
 * player. A failed fetch is logged at once; a successful one gets a wrapped response that gathers
 * the body and logs when it is complete. A socket gets two channels of its own between the player
 * and the inner navigator, each emptied by a thread that logs an item and then forwards it.
 * Response wrappers, coroutines and threads share the recorder through shared pointers, so it
 * outlives whichever of them ends first.
 */
#include "frontend-utils/navigator/session/recording_navigator.hpp"

#include <fmt/format.h>

#include <thread>

#include "platform/thread.hpp"

namespace pennon_navigator::session {
namespace {

using pennon_core::LoadError;

std::uint64_t recorded_ms_since(pennon_platform::Instant start) {
    const auto now = pennon_platform::now();
    // Keeps a start that lies ahead of the clock from turning into a huge unsigned number.
    if (now < start) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count());
}

// One successful fetch until its body is complete.
struct Pending {
    std::shared_ptr<Recorder> recorder;
    Fetch event;
    pennon_platform::Instant start;
    std::vector<std::uint8_t> gathered;
    // Set by the first finish; later reads of the response then pass through without adding bytes
    // or a second line.
    bool finished = false;

    void finish() {
        if (finished) return;
        finished = true;
        // Taken before the body is stored, so hashing and disk time do not count as the fetch's.
        event.took_ms = recorded_ms_since(start);
        // The blob is stored before the event is logged, as the line carries its name.
        event.blob = recorder->store(gathered);
        event.len = gathered.size();
        recorder->log(event);
    }
};

// Forwards each call to the inner response; just body and next_chunk are also watched, and both
// feed the same Pending.
class RecordingResponse final : public pennon_core::SuccessResponse {
public:
    RecordingResponse(std::unique_ptr<pennon_core::SuccessResponse> inner, std::shared_ptr<Pending> pending)
        : inner_(std::move(inner)), pending_(std::move(pending)) {}
    std::string url() const override { return inner_->url(); }
    void set_url(std::string url) override { inner_->set_url(std::move(url)); }
    pennon::Future<pennon_core::BodyResult> body() override { return watch_body(inner_->body(), pending_); }
    std::optional<std::string> text_encoding() const override { return inner_->text_encoding(); }
    std::uint16_t status() const override { return inner_->status(); }
    bool redirected() const override { return inner_->redirected(); }
    pennon::Future<pennon_core::ChunkResult> next_chunk() override {
        return watch_chunk(inner_->next_chunk(), pending_);
    }
    std::expected<std::optional<std::uint64_t>, LoadError> expected_length() override {
        return inner_->expected_length();
    }

private:
    // Static, with its arguments by value: the coroutine's frame owns the future and the Pending,
    // so it can go on after the response object is gone.
    static pennon::Future<pennon_core::BodyResult> watch_body(pennon::Future<pennon_core::BodyResult> f,
                                                              std::shared_ptr<Pending> pending) {
        auto r = co_await f;
        if (r && !pending->finished) {
            // A copy, because the caller still gets the bytes in r. The whole body replaces what
            // was gathered before.
            pending->gathered = *r;
            pending->finish();
        }
        co_return r;
    }
    static pennon::Future<pennon_core::ChunkResult> watch_chunk(pennon::Future<pennon_core::ChunkResult> f,
                                                                std::shared_ptr<Pending> pending) {
        auto r = co_await f;
        if (r && !pending->finished) {
            // A chunk is added and an empty optional marks the end: chunks of 3 and 5 bytes, then
            // none, log a length of 8. An error leaves the event unlogged.
            if (*r) pending->gathered.insert(pending->gathered.end(), (*r)->begin(), (*r)->end());
            else pending->finish();
        }
        co_return r;
    }

    std::unique_ptr<pennon_core::SuccessResponse> inner_;
    std::shared_ptr<Pending> pending_;
};

pennon::Future<pennon_core::FetchResult> recorded_fetch(pennon::Future<pennon_core::FetchResult> f,
                                                        std::shared_ptr<Recorder> recorder, Fetch event,
                                                        pennon_platform::Instant start) {
    auto r = co_await f;
    if (!r) {
        const auto http = r.error().error.http();
        // A failed fetch has no body to wait for, so its time ends here and its blob stays unset.
        event.took_ms = recorded_ms_since(start);
        event.final_url = r.error().url;
        event.status = http.status;
        event.redirected = http.redirected;
        event.error = r.error().error.display();
        recorder->log(event);
        co_return r;
    }
    auto& answer = **r;
    // Read now, because the response is moved into the wrapper below; the event then waits in
    // Pending for its time, blob and length.
    event.final_url = answer.url();
    event.encoding = answer.text_encoding();
    event.status = answer.status();
    event.redirected = answer.redirected();
    auto pending = std::make_shared<Pending>(Pending{recorder, std::move(event), start, {}, false});
    co_return std::unique_ptr<pennon_core::SuccessResponse>(
        std::make_unique<RecordingResponse>(std::move(*r), std::move(pending)));
}

}  // namespace

pennon::Future<pennon_core::FetchResult> RecordingNavigator::fetch(pennon_core::Request request) {
    Fetch event;
    event.method = request.method == pennon_core::NavigationMethod::Post ? "POST" : "GET";
    auto resolved = inner_->resolve_url(request.url);
    // The resolved address is logged, so a relative URL is found again by its full form; one that
    // does not resolve is kept as given.
    event.url = resolved ? resolved->href() : request.url;
    // Just the size of the request's body is noted, and before the request is moved into the inner
    // fetch.
    event.sent_len = request.body ? request.body->first.size() : 0;
    // t_ms places the fetch in the session, counted from the recorder's start; `start` serves to
    // measure how long this one fetch takes.
    event.t_ms = recorder_->t_ms();
    const auto start = pennon_platform::now();
    return recorded_fetch(inner_->fetch(std::move(request)), recorder_, std::move(event), start);
}

void RecordingNavigator::connect_socket(std::string host, std::uint16_t port, std::chrono::milliseconds timeout,
                                        pennon_core::SocketKey key,
                                        pennon::ChannelReceiver<std::vector<std::uint8_t>> outgoing,
                                        pennon_core::SocketActionSender actions) {
    const std::uint32_t id = recorder_->next_socket();
    const std::uint32_t ordinal = recorder_->ordinal(fmt::format("{}:{}", host, port));
    // Logged before the inner navigator is told to connect, so this line comes ahead of the
    // socket's other events; reading the log back drops steps whose socket is not known yet.
    recorder_->log(Socket{id, recorder_->t_ms(), host, port, ordinal});
    // The inner navigator sends its actions into in_tx and the first thread takes them from in_rx;
    // the player's data goes through data_tx to data_rx in the same way.
    auto [in_tx, in_rx] = pennon::channel<pennon_core::SocketAction>();
    auto [data_tx, data_rx] = pennon::channel<std::vector<std::uint8_t>>();
    // The wrapped socket's own share: it waits while the relay holds 8 MiB
    // that the player has not taken yet, so a flood stays bounded here too.
    auto relay_flow = std::make_shared<pennon_core::SocketFlow>();
    inner_->connect_socket(std::move(host), port, timeout, key, std::move(data_rx),
                           pennon_core::SocketActionSender(std::move(in_tx), relay_flow));
    // The channels block: each relay waits on a thread of its own.
    std::thread([recorder = recorder_, id, in_rx = std::move(in_rx), relay_flow,
                 actions = std::move(actions)]() mutable {
        (void)pennon_platform::set_current_thread_name("pennon-rec-in");
        while (auto a = in_rx.recv()) {
            if (auto* o = std::get_if<pennon_core::SocketOpened>(&*a)) {
                const char* state = o->outcome == pennon_core::ConnectOutcome::Connected  ? "connected"
                                    : o->outcome == pennon_core::ConnectOutcome::TimedOut ? "timed_out"
                                                                                          : "failed";
                recorder->log(SocketState{id, recorder->t_ms(), state});
            } else if (auto* d = std::get_if<pennon_core::SocketReceived>(&*a)) {
                // The message has left the inner channel, so its bytes are given back to the
                // relay's share; without this a long session would use up the 8 MiB.
                relay_flow->release(d->bytes.size());
                // Braces evaluate from left to right: the time is taken first, then the bytes are
                // stored, so disk time does not shift the stamp.
                recorder->log(SocketData{id, recorder->t_ms(), recorder->store(d->bytes), d->bytes.size()});
            } else {
                recorder->log(SocketClose{id, recorder->t_ms()});
            }
            // Comes after the logging because it moves the action away; a true result ends the
            // relay.
            if (actions.send(std::move(*a))) break;
        }
        // Reached both when the channel runs out and when the send above ends the loop.
        relay_flow->close();
    }).detach();
    // Detached like the first thread, so it captures no `this`: what it uses is moved in or
    // shared.
    std::thread([recorder = recorder_, id, outgoing = std::move(outgoing), data_tx = std::move(data_tx)]() mutable {
        (void)pennon_platform::set_current_thread_name("pennon-rec-out");
        while (auto d = outgoing.recv()) {
            // Logs the size before the send, which moves the bytes away.
            recorder->log(SocketSent{id, recorder->t_ms(), d->size()});
            if (data_tx.send(std::move(*d))) break;
        }
    }).detach();
}

}  // namespace pennon_navigator::session
