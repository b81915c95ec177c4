/*
 * Runs the scripts' sockets: a table entry per socket, found by key, and one channel on which the
 * connections report back. Opening inserts an entry and starts the connection, for a remote movie
 * after the socket policy check; script writes go out through the entry's sender. deliver_actions
 * later takes the queued actions, and handle turns them into buffer changes and script events.
 * Handlers may close or open sockets, so an entry needed after one has run is looked up by key
 * again, and an action whose key is gone is dropped.
 */
#include "core/net/sockets.hpp"

#include <cstring>

#include "base/log.hpp"
#include "core/backend/navigator.hpp"
#include "core/fetch/policy_files.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/script_seams.hpp"
#include "url/url.hpp"

namespace pennon_core {
namespace {

constexpr const char* kSocketTarget = "pennon_core::socket";

void dispatch_plain(UpdateContext& ctx, pennon_gc::GcErased target, std::string_view type) {
    ScriptEvent e;
    e.family = ScriptEvent::Family::Plain;
    e.type = type;
    (void)ctx.avm2.dispatch_event(ctx, target, target, e);
}

void call_avm1(UpdateContext& ctx, pennon_gc::GcErased target, std::string_view method,
               std::span<const ScriptValue> args) {
    // What the handler answers or throws changes nothing here.
    (void)ctx.avm1.call_method(ctx, target, method, args);
}

void dispatch_socket_error(UpdateContext& ctx, pennon_gc::GcErased target) {
    ScriptEvent e;
    e.family = ScriptEvent::Family::IoError;
    e.type = "ioError";
    e.text = "Error #2031: Socket Error.";
    e.error_id = 2031;
    (void)ctx.avm2.dispatch_event(ctx, target, target, e);
}

void dispatch_refused(UpdateContext& ctx, const socket::Socket& s) {
    ScriptEvent e;
    e.family = ScriptEvent::Family::SecurityError;
    e.type = "securityError";
    e.text = sandbox_violation_text(requester_of(ctx).movie_url, fmt::format("{}:{}", s.host, s.port));
    e.error_id = 2048;
    (void)ctx.avm2.dispatch_event(ctx, s.target, s.target, e);
}

// A remote movie's socket goes out once the host's socket policy grants its
// port; the outgoing bytes wait in their channel meanwhile.
pennon::Future<LoadResult> connect_after_policy(std::weak_ptr<SharedPlayer> weak, Requester who, std::string host,
                                                std::uint16_t port, std::chrono::milliseconds timeout, SocketKey key,
                                                pennon::ChannelReceiver<std::vector<std::uint8_t>> outgoing,
                                                SocketActionSender actions) {
    // Held weakly across the wait: a player closed meanwhile is let go of.
    std::optional<pennon::Future<bool>> started = [&]() -> std::optional<pennon::Future<bool>> {
        // The strong pointer and the lock live only inside this lambda, so neither is held while
        // the policy is awaited.
        const auto shared = weak.lock();
        if (!shared) return std::nullopt;
        std::lock_guard lock(shared->mutex);
        return socket_permitted(shared, who, host, port, timeout);
    }();
    if (!started) co_return LoadResult{};
    pennon::Future<bool> asking = std::move(*started);
    // The refusal goes through the action channel like a connection's own outcome, so the script
    // hears of it from deliver_actions and not from this task.
    if (!co_await asking) {
        PENNON_WARN(kSocketTarget, "{} may not open a socket to {}:{}: no socket policy grants the port", who.movie_url,
                    host, port);
        (void)actions.send(SocketOpened{key, ConnectOutcome::Refused});
        co_return LoadResult{};
    }
    // The player may have gone during the wait, so the weak pointer is tried again.
    const auto shared = weak.lock();
    if (!shared) co_return LoadResult{};
    std::lock_guard lock(shared->mutex);
    shared->player->navigator().connect_socket(std::move(host), port, timeout, key, std::move(outgoing),
                                               std::move(actions));
    co_return LoadResult{};
}

// Needs only the kind and target, so it also works on a socket already taken out of the table.
void tell_closed(UpdateContext& ctx, const socket::Socket& s) {
    if (s.kind == socket::SocketKind::Avm2) dispatch_plain(ctx, s.target, "close");
    else call_avm1(ctx, s.target, "onClose", {});
}

}  // namespace

Sockets::Sockets() : Sockets(pennon::channel<SocketAction>()) {}
Sockets::Sockets(ActionChannel channel) : receiver_(std::move(channel.second)), sender_(std::move(channel.first)) {}

SocketKey Sockets::open_socket(UpdateContext& ctx, pennon_gc::GcErased target, std::optional<SocketKey> earlier,
                               std::string host, std::uint16_t port, std::chrono::milliseconds timeout) {
    return open(ctx, target, socket::SocketKind::Avm2, earlier, std::move(host), port, timeout);
}

SocketKey Sockets::open_xml_socket(UpdateContext& ctx, pennon_gc::GcErased target, std::optional<SocketKey> earlier,
                                   std::string host, std::uint16_t port, std::chrono::milliseconds timeout) {
    return open(ctx, target, socket::SocketKind::Xml, earlier, std::move(host), port, timeout);
}

// The entry goes in before the connection starts, since the connection reports under its key. The
// earlier socket is removed last: while it is live its slot is taken, so the new entry gets a
// different one.
SocketKey Sockets::open(UpdateContext& ctx, pennon_gc::GcErased target, socket::SocketKind kind,
                        std::optional<SocketKey> earlier, std::string host, std::uint16_t port,
                        std::chrono::milliseconds timeout) {
    auto [out_tx, out_rx] = pennon::channel<std::vector<std::uint8_t>>();
    auto flow = std::make_shared<SocketFlow>();
    socket::Socket entry;
    entry.target = target;
    entry.kind = kind;
    entry.sender.emplace(std::move(out_tx));
    entry.flow = flow;
    entry.host = host;
    entry.port = port;
    const SocketKey key = sockets_.insert(std::move(entry));
    if (Requester who = requester_of(ctx); who.remote) {
        ctx.navigator.spawn_future(connect_after_policy(ctx.player_handle(), std::move(who), std::move(host), port,
                                                        timeout, key, std::move(out_rx),
                                                        SocketActionSender(sender_, flow)));
    } else {
        ctx.navigator.connect_socket(std::move(host), port, timeout, key, std::move(out_rx),
                                     SocketActionSender(sender_, flow));
    }
    // The object's earlier connection ends without a close event.
    if (earlier)
        if (auto old = sockets_.remove(*earlier)) close_internal(*old);
    return key;
}

// Makes an entry that never connects, with neither sender nor flow, so sends to it are dropped.
// The Failed outcome is queued instead of dispatched here, so the caller has the key before the
// error event arrives.
SocketKey Sockets::open_refused(pennon_gc::GcErased target, std::optional<SocketKey> earlier) {
    socket::Socket entry;
    entry.target = target;
    entry.kind = socket::SocketKind::Avm2;
    const SocketKey key = sockets_.insert(std::move(entry));
    (void)sender_.send(SocketOpened{key, ConnectOutcome::Failed});
    if (earlier)
        if (auto old = sockets_.remove(*earlier)) close_internal(*old);
    return key;
}

void Sockets::send(SocketKey key, std::vector<std::uint8_t> bytes) {
    socket::Socket* s = sockets_.get(key);
    if (!s || !s->sender) return;
    if (s->sender->send(std::move(bytes)))
        PENNON_ERROR(kSocketTarget, "Failed to send data to socket: {}", "Closed(..)");
}

void Sockets::send_xml(SocketKey key, std::string_view text) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    // The zero byte ends the message, the same framing next_message looks for on the way in.
    bytes.push_back(0);
    send(key, std::move(bytes));
}

void Sockets::close(SocketKey key) {
    if (auto s = sockets_.remove(key)) close_internal(*s);
}

void Sockets::close_all() {
    // Keys are gathered first because close changes the table that for_each would be walking.
    std::vector<SocketKey> keys;
    sockets_.for_each([&](SocketKey k, const socket::Socket&) { keys.push_back(k); });
    for (const SocketKey k : keys) close(k);
}

bool Sockets::connected(SocketKey key) const {
    const socket::Socket* s = sockets_.get(key);
    return s && s->connected;
}

// The pointer leads into the table's vector, so it is good only until a socket is opened or this
// one closed; null for a key that is gone.
SocketReadBuffer* Sockets::read_buffer(SocketKey key) {
    socket::Socket* s = sockets_.get(key);
    return s ? &s->read_buffer : nullptr;
}

std::vector<std::uint8_t>* Sockets::write_buffer(SocketKey key) {
    socket::Socket* s = sockets_.get(key);
    return s ? &s->write_buffer : nullptr;
}

void Sockets::flush(SocketKey key) {
    socket::Socket* s = sockets_.get(key);
    if (!s) return;
    std::vector<std::uint8_t> bytes;
    bytes.swap(s->write_buffer);
    send(key, std::move(bytes));
}

// Releases what the socket holds but runs no script; callers dispatch the event themselves where
// one is due. The socket may already be out of the table, and entries from open_refused have no
// flow.
void Sockets::close_internal(socket::Socket& s) {
    // Dropping the only sender closes the outgoing channel: the connection
    // task's signal to end. The flow lets a task waiting for room go.
    s.sender.reset();
    if (s.flow) s.flow->close();
    s.read_buffer.clear();
    s.write_buffer.clear();
    s.write_buffer.shrink_to_fit();
}

void Sockets::refuse(UpdateContext& ctx, SocketKey key, std::string_view why) {
    // Removed before the event, so a handler finds the key gone and a second refusal does nothing.
    auto s = ctx.root.sockets.sockets_.remove(key);
    if (!s) return;
    PENNON_ERROR(kSocketTarget, "Closing socket: {}", why);
    close_internal(*s);
    // An AS3 socket hears its failure as a socket error; an XMLSocket of
    // AVM1 has only onClose.
    if (s->kind == socket::SocketKind::Avm2) dispatch_socket_error(ctx, s->target);
    else tell_closed(ctx, *s);
}

// The queue is emptied before the first handler runs. What a handler causes to be queued, such as
// the failure from open_refused, waits for the next call, so a handler that reopens on each
// failure does not keep this one going.
void Sockets::deliver_actions(UpdateContext& ctx) {
    std::vector<SocketAction> actions;
    while (auto a = ctx.root.sockets.receiver_.try_recv()) actions.push_back(std::move(*a));
    for (SocketAction& a : actions) handle(ctx, a);
}

void Sockets::handle(UpdateContext& ctx, SocketAction& action) {
    Sockets& table = ctx.root.sockets;
    if (auto* opened = std::get_if<SocketOpened>(&action)) {
        socket::Socket* s = table.sockets_.get(opened->key);
        if (!s) return;
        const bool ok = opened->outcome == ConnectOutcome::Connected;
        if (ok) s->connected = true;
        // Copied out, since s may dangle once a handler changes the table.
        const pennon_gc::GcErased target = s->target;
        if (s->kind == socket::SocketKind::Avm2) {
            if (ok) {
                dispatch_plain(ctx, target, "connect");
            } else if (opened->outcome == ConnectOutcome::Refused) {
                dispatch_refused(ctx, *s);
            } else {
                dispatch_socket_error(ctx, target);
            }
        } else {
            // onConnect gets true or false; a refused and a failed connection look alike here.
            const ScriptValue arg(ok);
            call_avm1(ctx, target, "onConnect", std::span<const ScriptValue>(&arg, 1));
        }
        return;
    }
    if (auto* closed = std::get_if<SocketClosed>(&action)) {
        // Nothing comes back when the script closed the socket first, and then no close event is
        // sent.
        auto s = table.sockets_.remove(closed->key);
        if (!s) return;
        close_internal(*s);
        tell_closed(ctx, *s);
        return;
    }
    auto& received = std::get<SocketReceived>(action);
    const SocketKey key = received.key;
    socket::Socket* s = table.sockets_.get(key);
    if (!s) return;
    // Gives the chunk's room back to the flow before append can refuse the bytes.
    s->flow->release(received.bytes.size());
    const std::size_t n = received.bytes.size();
    // Worked out now because the chunk is freed before the answer is needed. An empty chunk skips
    // memchr, as its data may be null.
    const bool has_zero = n != 0 && std::memchr(received.bytes.data(), 0, n) != nullptr;
    if (!s->read_buffer.append(received.bytes, table.admits_)) {
        refuse(ctx, key, fmt::format("its read buffer may not grow past {} bytes", s->read_buffer.size()));
        return;
    }
    std::vector<std::uint8_t>().swap(received.bytes);
    const pennon_gc::GcErased target = s->target;
    if (s->kind == socket::SocketKind::Avm2) {
        ScriptEvent e;
        e.family = ScriptEvent::Family::Progress;
        e.type = "socketData";
        // The size of this chunk, not of all that is buffered: 10 bytes added to 90 unread ones
        // report 10.
        e.bytes_loaded = static_cast<double>(n);
        e.bytes_total = 0;
        (void)ctx.avm2.dispatch_event(ctx, target, target, e);
        return;
    }
    // Whole messages are taken as they arrive, so only a chunk with a zero byte can complete one.
    // With "a", zero, "b", zero, "c", onData runs for "a" and "b", and "c" stays buffered.
    if (has_zero) {
        // The handler may close or reconnect the socket: look it up again each time.
        while (socket::Socket* now = ctx.root.sockets.sockets_.get(key)) {
            auto message = now->read_buffer.next_message();
            if (!message) break;
            const ScriptValue text(pennon_url::utf8_lossy(
                std::string_view(reinterpret_cast<const char*>(message->data()), message->size())));
            message.reset();
            call_avm1(ctx, target, "onData", std::span<const ScriptValue>(&text, 1));
        }
    }
    // Comes after the loop, so only the unfinished message is measured. A handler may have closed
    // the socket, hence another lookup.
    if (socket::Socket* now = ctx.root.sockets.sockets_.get(key); now && now->read_buffer.xml_message_too_long())
        refuse(ctx, key,
               fmt::format("an XML message ran past {} bytes without its zero byte", SocketReadBuffer::kMaxXmlMessage));
}

// Reaches the sockets still in the table; a removed one is no longer traced from here.
void Sockets::trace(pennon_gc::Tracer& t) const {
    sockets_.for_each([&](SocketKey, const socket::Socket& s) { s.trace(t); });
}

}  // namespace pennon_core
