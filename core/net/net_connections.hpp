#pragma once
// The player's NetConnections: each entry tied to the script object that
// connected, either local (connected to null) or a remoting connection to an
// HTTP(S) gateway whose queued calls go out once per tick (remoting.hpp).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/net/remoting_answer.hpp"
#include "core/net/slot_table.hpp"
#include "gc/dynamic_roots.hpp"
#include "gc/gc.hpp"
#include "lso/packet/packet.hpp"

namespace pennon_core {

struct UpdateContext;

struct ConnectionKey {
    std::uint32_t index = 0;
    std::uint32_t version = 0;
    bool operator==(const ConnectionKey&) const = default;
};

enum class ScriptMachine : std::uint8_t { Avm1, Avm2 };

// "Result" or "Status".
std::string_view responder_callback_name(ResponderCallback c) noexcept;

// Any arena object held by handle only.
struct AnyResponder {};

// One call's responder, kept alive from outside the arena while its call is
// queued or in flight; copies share the root.
struct ResponderHandle {
    ScriptMachine machine = ScriptMachine::Avm1;
    pennon_gc::DynamicRoot<AnyResponder> root;

    ResponderHandle clone() const { return *this; }
    // Hands one reply to the responder's result or status function.
    void call(UpdateContext& ctx, ResponderCallback callback, const lso_codec::Shared& value) const;
};

struct QueuedCall {
    lso_codec::packet::Message message;
    std::optional<ResponderHandle> responder;
};

struct FlashRemoting {
    std::string url;
    std::vector<lso_codec::packet::PacketHeader> headers;
    std::vector<QueuedCall> outgoing_queue;
};

namespace net_connection {

struct NetConnection {
    pennon_gc::GcErased owner;
    ScriptMachine machine = ScriptMachine::Avm1;
    // None for a local connection.
    std::optional<FlashRemoting> remoting;

    // Queues a call on a remoting entry; a local one drops it.
    void send(std::string command, std::optional<ResponderHandle> responder, lso_codec::Shared arguments);
    void trace(pennon_gc::Tracer& t) const { t.visit(owner); }
};

}  // namespace net_connection

class NetConnections {
public:
    // Each gives the key the object now holds; `earlier` is the key it held
    // before, closed (not explicitly) once the new entry is in.
    static ConnectionKey connect_to_local(UpdateContext& ctx, pennon_gc::GcErased owner, ScriptMachine machine,
                                          std::optional<ConnectionKey> earlier);
    // connect_to_local in steps, so that the object holds its new key before
    // its earlier connection's "NetConnection.Connect.Closed" and the new
    // "NetConnection.Connect.Success" reach it: the entry alone, then (after
    // the caller's close of the earlier key) the status.
    static ConnectionKey register_local(UpdateContext& ctx, pennon_gc::GcErased owner, ScriptMachine machine);
    static void send_connect_success(UpdateContext& ctx, ConnectionKey key);
    // Queues a call whose AS3 responder stays rooted until its answer.
    static void send_avm2(UpdateContext& ctx, ConnectionKey key, std::string command, lso_codec::Shared arguments,
                          std::optional<pennon_gc::GcErased> responder);
    // None (and the earlier connection kept) for a URL that is not http(s).
    static std::optional<ConnectionKey> connect_to_gateway(UpdateContext& ctx, pennon_gc::GcErased owner,
                                                           ScriptMachine machine, std::optional<ConnectionKey> earlier,
                                                           std::string url);
    static void close(UpdateContext& ctx, ConnectionKey key, bool is_explicit);
    std::optional<std::string> get_uri(ConnectionKey key) const;
    bool connected(ConnectionKey key) const;
    void set_header(ConnectionKey key, lso_codec::packet::PacketHeader header);
    static void send_avm1(UpdateContext& ctx, ConnectionKey key, std::string command, lso_codec::Shared arguments,
                          pennon_gc::GcErased responder);
    net_connection::NetConnection* get(ConnectionKey key) { return table_.get(key); }

    // The tick step: one flush job per remoting connection with calls queued.
    static void flush_all(UpdateContext& ctx);

    // The failed flush's status to the connection's owner, when it still exists.
    static void send_failure_status(UpdateContext& ctx, ConnectionKey key, std::string_view url);
    // A call the remote sandbox's guard refused (another origin's gateway
    // whose policy does not let the movie in): "NetConnection.Call.Prohibited",
    // the refusal's text as its description.
    static void send_prohibited_status(UpdateContext& ctx, ConnectionKey key, std::string_view url,
                                       std::string_view refusal);

    void trace(pennon_gc::Tracer& t) const;

private:
    static ConnectionKey replace(UpdateContext& ctx, net_connection::NetConnection entry,
                                 std::optional<ConnectionKey> earlier);
    SlotTable<ConnectionKey, net_connection::NetConnection> table_;
};

}  // namespace pennon_core
