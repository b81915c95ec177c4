/*
 * Keeps the player's table of NetConnections, queues the calls scripts make on them and reports
 * status to the script object that owns each one. A connect inserts an entry and only then closes
 * the earlier one, and remoting calls wait on their entry until flush_all turns each non-empty
 * queue into one job. Status takes one of two forms: onStatus on the owner for AVM1, a netStatus
 * event for AVM2. Status handlers run script that may change the table, so the code copies what it
 * needs or removes the entry before it sends one.
 */
#include "core/net/net_connections.hpp"

#include "base/log.hpp"
#include "base/text.hpp"
#include "core/net/remoting.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stub.hpp"
#include "core/seams/script_seams.hpp"

namespace pennon_core {
namespace {

constexpr const char* kNcTarget = "pennon_core::net_connection";

// Gate for the AVM1 status helpers: without a root clip the status is dropped with a warning and
// no script runs.
bool avm1_root_present(UpdateContext& ctx) {
    if (ctx.root.root_clip) return true;
    PENNON_WARN(kNcTarget, "Ignored NetConnection callback as there's no root movie");
    return false;
}

// The result has two layers: an empty outer optional passes silently, and only an inner error is
// logged. The error goes no further, so a throwing onStatus does not stop the connection code that
// called it.
void log_avm1_error(const std::optional<std::expected<ScriptValue, ScriptError>>& r) {
    if (r && !*r) PENNON_ERROR(kNcTarget, "Unhandled error sending connection callback: {}", r->error().message);
}

// AVM1 onStatus with an info object of `code` and `level`.
void avm1_status(UpdateContext& ctx, pennon_gc::GcErased owner, std::string_view code, std::string_view level) {
    if (!avm1_root_present(ctx)) return;
    auto info = ctx.avm1.new_object(ctx, false);
    if (!info) return;
    (void)ctx.avm1.set_property(ctx, *info, "code", std::string(code));
    (void)ctx.avm1.set_property(ctx, *info, "level", std::string(level));
    const ScriptValue arg(*info);
    log_avm1_error(ctx.avm1.call_method(ctx, owner, "onStatus", std::span<const ScriptValue>(&arg, 1)));
}

void avm1_empty_status(UpdateContext& ctx, pennon_gc::GcErased owner) {
    if (!avm1_root_present(ctx)) return;
    log_avm1_error(ctx.avm1.call_method(ctx, owner, "onStatus", {}));
}

// Takes the info as ordered pairs, since the set of fields differs by status: two for a connect,
// four for a failed call. The owner is passed for both object arguments of the dispatch.
void net_status(UpdateContext& ctx, pennon_gc::GcErased owner, std::vector<std::pair<std::string, std::string>> info) {
    ScriptEvent e;
    e.family = ScriptEvent::Family::NetStatus;
    e.type = "netStatus";
    e.info = std::move(info);
    (void)ctx.avm2.dispatch_event(ctx, owner, owner, e);
}

// The level here is "status" for either machine; the senders of "error" statuses call avm1_status
// or net_status themselves.
void send_status(UpdateContext& ctx, const net_connection::NetConnection& c, std::string_view code) {
    if (c.machine == ScriptMachine::Avm1) avm1_status(ctx, c.owner, code, "status");
    else net_status(ctx, c.owner, {{"code", std::string(code)}, {"level", "status"}});
}

bool ascii_starts_with_ci(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    return pennon::equals_ignoring_ascii_case(s.substr(0, prefix.size()), prefix);
}

}  // namespace

std::string_view responder_callback_name(ResponderCallback c) noexcept {
    return c == ResponderCallback::Result ? "Result" : "Status";
}

// Fetches the object from its dynamic root, then answers by machine. AVM1 looks up onResult or
// onStatus by name on the object, while AVM2 receives the raw AMF pointer, null when there is no
// value.
void ResponderHandle::call(UpdateContext& ctx, ResponderCallback callback, const lso_codec::Shared& value) const {
    const pennon_gc::GcErased object = ctx.root.dynamic_roots.fetch(root).erase();
    if (machine == ScriptMachine::Avm1) {
        // A null value and one that does not convert both reach the AVM1 handler as undefined, so
        // it still gets exactly one argument.
        std::optional<ScriptValue> v = value ? ctx.avm1.from_amf(ctx, *value) : std::nullopt;
        const ScriptValue arg = v ? std::move(*v) : ScriptValue(Undefined{});
        auto r = ctx.avm1.call_method(ctx, object, callback == ResponderCallback::Result ? "onResult" : "onStatus",
                                      std::span<const ScriptValue>(&arg, 1));
        if (r && !*r)
            PENNON_ERROR(kNcTarget, "Unhandled error sending {} callback: {}", responder_callback_name(callback),
                         r->error().message);
        return;
    }
    // The Responder's own function: a missing one means nothing happens.
    if (auto r = ctx.avm2.responder_callback(ctx, object, callback, value.get()); !r)
        PENNON_ERROR("pennon_core::avm2", "Error running AVM2 NetConnection callback: {}", r.error().message);
}

void net_connection::NetConnection::send(std::string command, std::optional<ResponderHandle> responder,
                                         lso_codec::Shared arguments) {
    if (!remoting) return;
    lso_codec::packet::Message m;
    m.target_uri = lso_codec::SharedStr(std::move(command));
    // The number is the call's one-based place in the queue, read before the push: with two calls
    // waiting, this one gets "/3". Pushing first would shift every number by one.
    m.response_uri = lso_codec::SharedStr("/" + std::to_string(remoting->outgoing_queue.size() + 1));
    m.contents = std::move(arguments);
    remoting->outgoing_queue.push_back(QueuedCall{std::move(m), std::move(responder)});
}

ConnectionKey NetConnections::replace(UpdateContext& ctx, net_connection::NetConnection entry,
                                      std::optional<ConnectionKey> earlier) {
    // The new entry goes in while the earlier one still holds its place, so the two keys differ
    // and the Closed handler run by close already finds the new connection in the table.
    const ConnectionKey key = ctx.root.net_connections.table_.insert(std::move(entry));
    if (earlier) close(ctx, *earlier, false);
    return key;
}

// With an earlier key the owner sees its Closed status first and then the new Success. Both arrive
// before this returns, so the caller does not yet have the new key while those handlers run.
ConnectionKey NetConnections::connect_to_local(UpdateContext& ctx, pennon_gc::GcErased owner, ScriptMachine machine,
                                               std::optional<ConnectionKey> earlier) {
    const ConnectionKey key = replace(ctx, net_connection::NetConnection{owner, machine, std::nullopt}, earlier);
    send_connect_success(ctx, key);
    return key;
}

ConnectionKey NetConnections::register_local(UpdateContext& ctx, pennon_gc::GcErased owner, ScriptMachine machine) {
    return replace(ctx, net_connection::NetConnection{owner, machine, std::nullopt}, std::nullopt);
}

void NetConnections::send_connect_success(UpdateContext& ctx, ConnectionKey key) {
    if (const auto* c = ctx.root.net_connections.table_.get(key)) {
        // The status runs script, which may close this key or add entries, so the send works on a
        // copy of owner and machine and not on the table's pointer. If a Closed handler has
        // already removed the key, the lookup above fails and no Success is sent.
        const net_connection::NetConnection copy{c->owner, c->machine, std::nullopt};
        send_status(ctx, copy, "NetConnection.Connect.Success");
    }
}

void NetConnections::send_avm2(UpdateContext& ctx, ConnectionKey key, std::string command, lso_codec::Shared arguments,
                               std::optional<pennon_gc::GcErased> responder) {
    auto* c = ctx.root.net_connections.table_.get(key);
    if (!c) return;
    // Stays empty when the script gave no responder. Rooting comes after the lookup, so a key that
    // is gone roots nothing.
    std::optional<ResponderHandle> handle;
    if (responder)
        handle = ResponderHandle{ScriptMachine::Avm2,
                                 ctx.root.dynamic_roots.stash(ctx.mc, responder->downcast_unchecked<AnyResponder>())};
    c->send(std::move(command), std::move(handle), std::move(arguments));
}

std::optional<ConnectionKey> NetConnections::connect_to_gateway(UpdateContext& ctx, pennon_gc::GcErased owner,
                                                                ScriptMachine machine,
                                                                std::optional<ConnectionKey> earlier, std::string url) {
    if (!ascii_starts_with_ci(url, "http://") && !ascii_starts_with_ci(url, "https://")) {
        if (machine == ScriptMachine::Avm1)
            ctx.stubs.encounter(Stub::avm1_method("NetConnection", "connect", "with non-null, non-http command"));
        else
            ctx.stubs.encounter(
                Stub::avm2_method("flash.net.NetConnection", "connect", "with non-null, non-http command"));
        return std::nullopt;
    }
    // Starts with no headers and no queued calls. Unlike a local connect, no Success status
    // follows.
    net_connection::NetConnection entry{owner, machine, FlashRemoting{std::move(url), {}, {}}};
    return replace(ctx, std::move(entry), earlier);
}

void NetConnections::close(UpdateContext& ctx, ConnectionKey key, bool is_explicit) {
    // Removal comes before any status, so a handler that closes the same key again finds no entry
    // and the Closed status is not repeated.
    auto entry = ctx.root.net_connections.table_.remove(key);
    if (!entry) return;
    // Must be read before the reset below, which clears the very field it tests.
    const bool remoting = entry->remoting.has_value();
    // The queued calls and their responders go with the entry.
    entry->remoting.reset();
    send_status(ctx, *entry, "NetConnection.Connect.Closed");
    // Only an explicit close of a remoting connection gets a second status: onStatus without
    // arguments for AVM1, an event with an empty code for AVM2. Closing by replacement stops after
    // the first.
    if (!is_explicit || !remoting) return;
    if (entry->machine == ScriptMachine::Avm1) avm1_empty_status(ctx, entry->owner);
    else net_status(ctx, entry->owner, {{"code", ""}, {"description", ""}, {"details", ""}, {"level", "status"}});
}

// A live local connection answers with the text "null"; no value at all means that the key has no
// entry.
std::optional<std::string> NetConnections::get_uri(ConnectionKey key) const {
    const auto* c = table_.get(key);
    if (!c) return std::nullopt;
    return c->remoting ? c->remoting->url : std::string("null");
}

// True for local entries only; a remoting entry reports false however many calls it has sent.
bool NetConnections::connected(ConnectionKey key) const {
    const auto* c = table_.get(key);
    return c && !c->remoting;
}

void NetConnections::set_header(ConnectionKey key, lso_codec::packet::PacketHeader header) {
    auto* c = table_.get(key);
    if (!c || !c->remoting) return;
    auto& headers = c->remoting->headers;
    // Names are compared without regard to ASCII case, so setting "token" after "Token" leaves one
    // header, the new one, at the end of the list. The erase reads header.name and so has to
    // precede the move.
    std::erase_if(headers,
                  [&](const auto& h) { return pennon::equals_ignoring_ascii_case(h.name.view(), header.name.view()); });
    headers.push_back(std::move(header));
}

void NetConnections::send_avm1(UpdateContext& ctx, ConnectionKey key, std::string command, lso_codec::Shared arguments,
                               pennon_gc::GcErased responder) {
    auto* c = ctx.root.net_connections.table_.get(key);
    if (!c) return;
    // An AVM1 call always carries a handle, where an AVM2 one may have none.
    ResponderHandle handle{ScriptMachine::Avm1,
                           ctx.root.dynamic_roots.stash(ctx.mc, responder.downcast_unchecked<AnyResponder>())};
    c->send(std::move(command), std::move(handle), std::move(arguments));
}

void NetConnections::send_failure_status(UpdateContext& ctx, ConnectionKey key, std::string_view url) {
    const auto* c = ctx.root.net_connections.table_.get(key);
    if (!c) return;
    // Copied out because the handler may close the connection and so free the entry behind c.
    const pennon_gc::GcErased owner = c->owner;
    if (c->machine == ScriptMachine::Avm1) {
        avm1_empty_status(ctx, owner);
        return;
    }
    net_status(ctx, owner,
               {{"code", "NetConnection.Call.Failed"},
                {"level", "error"},
                {"details", std::string(url)},
                {"description", "HTTP: Failed"}});
}

void NetConnections::send_prohibited_status(UpdateContext& ctx, ConnectionKey key, std::string_view url,
                                            std::string_view refusal) {
    const auto* c = ctx.root.net_connections.table_.get(key);
    if (!c) return;
    const pennon_gc::GcErased owner = c->owner;
    if (c->machine == ScriptMachine::Avm1) {
        // AVM1 learns the code and level only; the URL and the refusal text go to AVM2 owners.
        avm1_status(ctx, owner, "NetConnection.Call.Prohibited", "error");
        return;
    }
    net_status(ctx, owner,
               {{"code", "NetConnection.Call.Prohibited"},
                {"level", "error"},
                {"details", std::string(url)},
                {"description", std::string(refusal)}});
}

void NetConnections::flush_all(UpdateContext& ctx) {
    auto player = ctx.player_handle();
    // Jobs are gathered during the walk and spawned after it, so nothing a spawn does can disturb
    // the table while it is being iterated.
    std::vector<FlushJob> jobs;
    ctx.root.net_connections.table_.for_each([&](ConnectionKey key, net_connection::NetConnection& c) {
        if (!c.remoting || c.remoting->outgoing_queue.empty()) return;
        jobs.push_back(flush_queue(*c.remoting, key));
        jobs.back().who = requester_of(ctx);
    });
    for (FlushJob& job : jobs) ctx.navigator.spawn_future(run_flush_job(player, std::move(job)));
}

// Visits the owners only. Responders of queued calls are kept alive by their own dynamic roots and
// need no tracing here.
void NetConnections::trace(pennon_gc::Tracer& t) const {
    table_.for_each([&](ConnectionKey, const net_connection::NetConnection& c) { c.trace(t); });
}

}  // namespace pennon_core
