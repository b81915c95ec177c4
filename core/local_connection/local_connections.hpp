#pragma once
// LocalConnection: the names a player listens on, the messages its scripts
// sent since the last delivery, and its membership of the window's bus.
// Messages carry AMF values only, never script references, so they can move
// between players.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/local_connection/bus.hpp"
#include "gc/gc.hpp"

namespace pennon_core {

struct UpdateContext;

// One LocalConnection script object of either machine. An AS3 one carries the
// domain of the code that connected or sent, under which its client's
// methods are called.
struct LocalConnectionKind {
    enum class Machine : std::uint8_t { Avm1, Avm2 };
    Machine machine = Machine::Avm1;
    pennon_gc::GcErased object;
    pennon_gc::GcErased domain;

    static LocalConnectionKind avm1(pennon_gc::GcErased object) { return {Machine::Avm1, object, {}}; }
    static LocalConnectionKind avm2(pennon_gc::GcErased domain, pennon_gc::GcErased object) {
        return {Machine::Avm2, object, domain};
    }
    void trace(pennon_gc::Tracer& t) const;

    // Calls the method on the receiver (AVM1: the object; AS3: its client).
    void run_method(UpdateContext& ctx, std::string_view method_name, std::vector<lso_codec::Shared> arguments) const;
    // The sender's status callback, level "status" or "error".
    void send_status(UpdateContext& ctx, std::string_view level) const;
};

struct QueuedMessage {
    // Absent when no listener was found at send time.
    std::optional<std::pair<std::vector<lso_codec::Shared>, std::string>> target;
    std::string method_name;
    LocalConnectionKind sender;
    void trace(pennon_gc::Tracer& t) const { t.visit(sender); }
};

class LocalConnections {
public:
    // A movie URL's domain: "localhost" for files, IP addresses and URLs
    // without a host, the host for domains, "unknown" when it doesn't parse.
    static std::string get_domain(std::string_view movie_url);
    // The name a connect listens on; none for an empty name or one with ":".
    static std::optional<std::string> qualify_for_listening(std::string_view domain, std::string_view name);
    static std::string qualify_for_sending(std::string_view domain, std::string_view name);

    // Takes a qualified name for the listener; false when this player or
    // another member of the bus has it already.
    bool claim_name(std::string name, LocalConnectionKind listener);
    void send(std::string_view domain, LocalConnectionKind sender, std::string_view connection_name,
              std::string method_name, std::vector<lso_codec::Shared> arguments);
    const LocalConnectionKind* find_listener(const std::string& name) const;
    void close(const std::string& name);
    // The frame's one delivery point: this member's inbox, then its own queue.
    static void deliver(UpdateContext& ctx);

    void trace(pennon_gc::Tracer& t) const;

    std::vector<QueuedMessage> pending;
    std::unordered_map<std::string, LocalConnectionKind, NameHash> local_listeners;
    std::optional<BusMember> bus_member;
};

}  // namespace pennon_core
