// flash.net.LocalConnection: names listened on through the player's
// LocalConnections (shared with the window's other players by the bus), and
// messages queued for the end of the frame.
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/native_call.hpp"
#include "core/avm2/flash/net/net_support.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/service_allocators.hpp"
#include "core/local_connection/local_connections.hpp"
#include "core/player/update_context.hpp"

namespace pennon_avm2_flash {
namespace {

using LcData = avm2::PayloadObjectData<avm2::LocalConnectionPayload>;

bool is_local_connection(Value self) {
    return self.is_object() && self.as_object().kind == avm2::ObjectKind::LocalConnectionObject;
}

// For changes only; reads go through lc_read, which needs no mutation context. Both cast without a
// check, so the caller must have tested the receiver's kind.
avm2::LocalConnectionPayload& lc_write(Context& cx, Value self) {
    return static_cast<LcData&>(self.as_object().ptr.write(cx.mc())).payload;
}
const avm2::LocalConnectionPayload& lc_read(Value self) {
    return avm2::payload_of<avm2::LocalConnectionPayload>(self.as_object());
}

// Worked out anew from the root movie's URL at each call. connect, send and the domain getter all
// use it, so the domain a script reads is the one its names are qualified with.
std::string lc_domain(Context& cx) { return pennon_core::LocalConnections::get_domain(root_movie_url(cx)); }

pennon_core::LocalConnectionKind lc_kind(Context& cx, Value self) {
    return pennon_core::LocalConnectionKind::avm2(cx.builtin_domain.erase(), self.as_object().ptr.erase());
}

avm2::Error invalid_parameter() { return avm2::Error::make(avm2::ErrorClass::ArgumentError, 2004, {}); }

// The order of the checks decides which error a script sees: a name with a colon gives 2004 even
// on an object that is already connected. The payload changes only once the name has been claimed,
// so a failed connect leaves the object unconnected and free to try again.
Result<Value> lc_connect(Context& cx, Value self, Args args) {
    if (!is_local_connection(self)) return Value::undefined();
    const ParametersExt p(args);
    auto name = PENNON_TRY(p.get_non_null_string(0, "connectionName"));
    if (name.len() == 0) return avm2::fail(named_error(avm2::ErrorClass::ArgumentError, 2085, "connectionName"));
    if (auto refused = networking_refused(cx, "LocalConnection.connect")) return avm2::fail(std::move(*refused));
    const std::string text = utf8(name);
    if (text.find(':') != std::string::npos) return avm2::fail(invalid_parameter());
    const auto already = [] { return avm2::Error::make(avm2::ErrorClass::ArgumentError, 2082, {}); };
    if (lc_read(self).connected) return avm2::fail(already());
    const auto full = pennon_core::LocalConnections::qualify_for_listening(lc_domain(cx), text);
    if (!full) return avm2::fail(invalid_parameter());
    // A name that cannot be claimed raises the same error 2082 as a second connect on this object.
    if (!update_context(cx).root.local_connections.claim_name(*full, lc_kind(cx, self))) return avm2::fail(already());
    auto& payload = lc_write(cx, self);
    payload.connected = true;
    // The qualified name is kept, not the script's text, because close must hand back exactly what
    // was claimed.
    payload.name = *full;
    return Value::undefined();
}

// Closing twice raises error 2083, as the first call clears the flag. The object can connect again
// afterwards.
Result<Value> lc_close(Context& cx, Value self, Args) {
    if (!is_local_connection(self)) return Value::undefined();
    if (!lc_read(self).connected) return avm2::fail(avm2::Error::make(avm2::ErrorClass::ArgumentError, 2083, {}));
    auto& payload = lc_write(cx, self);
    // Takes the name out and leaves the payload's empty in one step; the local copy is still
    // needed to release the claim below.
    const std::string name = std::exchange(payload.name, std::string());
    payload.connected = false;
    update_context(cx).root.local_connections.close(name);
    return Value::undefined();
}

// The sender need not be connected itself. Unlike in connect, the networking check comes before
// the arguments are read, so a refusal wins over a null or empty name.
Result<Value> lc_send(Context& cx, Value self, Args args) {
    if (!is_local_connection(self)) return Value::undefined();
    if (auto refused = networking_refused(cx, "LocalConnection.send")) return avm2::fail(std::move(*refused));
    const ParametersExt p(args);
    auto connection = PENNON_TRY(p.get_non_null_string(0, "connectionName"));
    auto method = PENNON_TRY(p.get_non_null_string(1, "methodName"));
    if (connection.len() == 0) return avm2::fail(named_error(avm2::ErrorClass::ArgumentError, 2085, "connectionName"));
    if (method.len() == 0) return avm2::fail(named_error(avm2::ErrorClass::ArgumentError, 2085, "methodName"));
    const std::string method_text = utf8(method);
    // The comparison is exact and case-sensitive: "send" fails with error 2004, while "Send"
    // passes.
    for (const char* reserved : {"send", "connect", "close", "allowDomain", "allowInsecureDomain", "domain"})
        if (method_text == reserved) return avm2::fail(invalid_parameter());
    // Everything after the two names belongs to the message: with the arguments "a", "f", 1, 2 it
    // carries 1 and 2, and with only the names it carries nothing.
    const std::span<const Value> rest = args.size() > 2 ? args.subspan(2) : std::span<const Value>{};
    // Encoding happens before queueing, so a failure reaches the calling script and no message is
    // queued.
    auto encoded = PENNON_TRY(amf0_arguments(cx, rest, false, "LocalConnection.send"));
    update_context(cx).root.local_connections.send(lc_domain(cx), lc_kind(cx, self), utf8(connection), method_text,
                                                   std::move(encoded));
    return Value::undefined();
}

Result<Value> lc_get_domain(Context& cx, Value self, Args) {
    if (!is_local_connection(self)) return Value::undefined();
    return string_value(cx, lc_domain(cx));
}

// Until a script sets a client, the connection is its own client and the getter returns the
// receiver itself.
Result<Value> lc_get_client(Context&, Value self, Args) {
    if (!is_local_connection(self)) return Value::undefined();
    const auto& client = lc_read(self).client;
    return client ? Value::object(*client) : self;
}

// Null and values that are not objects raise error 2004, so a client once set cannot be cleared;
// assigning the connection itself makes the getter answer as it did at first.
Result<Value> lc_set_client(Context& cx, Value self, Args args) {
    if (!is_local_connection(self)) return Value::undefined();
    const auto client = ParametersExt(args).try_get_object(0);
    if (!client) return avm2::fail(invalid_parameter());
    lc_write(cx, self).client = *client;
    return Value::undefined();
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const InstanceAllocator flash_net_LocalConnection::allocator = &local_connection_allocator;
const NativeMethod flash_net_LocalConnection::connect = &lc_connect;
const NativeMethod flash_net_LocalConnection::close = &lc_close;
const NativeMethod flash_net_LocalConnection::send = &lc_send;
const NativeMethod flash_net_LocalConnection::get_domain = &lc_get_domain;
const NativeMethod flash_net_LocalConnection::get_client = &lc_get_client;
const NativeMethod flash_net_LocalConnection::set_client = &lc_set_client;
}  // namespace pennon_core::avm2::natives
