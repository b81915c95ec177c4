// flash.net.NetConnection: the object's key into the player's NetConnections,
// local or remoting entries, queued calls with their Responders, headers.
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/native_call.hpp"
#include "core/avm2/flash/net/net_support.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/service_allocators.hpp"
#include "core/net/net_connections.hpp"
#include "core/player/update_context.hpp"

namespace pennon_avm2_flash {
namespace {

using pennon_core::ConnectionKey;
using pennon_core::NetConnections;

// The natives below make this test first and answer undefined for another value. The unchecked
// casts in nc_payload and nc_key rely on it.
bool is_net_connection(Value self) {
    return self.is_object() && self.as_object().kind == avm2::ObjectKind::NetConnectionObject;
}

// Write access goes through ptr.write with the collector's context. The cast is not checked, so
// self must already have passed is_net_connection.
avm2::NetConnectionPayload& nc_payload(Context& cx, Value self) {
    return static_cast<avm2::PayloadObjectData<avm2::NetConnectionPayload>&>(self.as_object().ptr.write(cx.mc()))
        .payload;
}

// None before the first connect and after close. A key found here can still be stale, since the
// connections live in the player: ask connected() or get_uri() before relying on it.
std::optional<ConnectionKey> nc_key(Value self) {
    const auto& p = avm2::payload_of<avm2::NetConnectionPayload>(self.as_object());
    if (!p.has_connection) return std::nullopt;
    return ConnectionKey{p.index, p.version};
}

// The flag alone says whether there is a key. The zeros written for none are filler, and index 0
// with the flag set is a key like another.
void nc_set_key(Context& cx, Value self, std::optional<ConnectionKey> key) {
    auto& p = nc_payload(cx, self);
    p.has_connection = key.has_value();
    p.index = key ? key->index : 0;
    p.version = key ? key->version : 0;
}

avm2::Error not_connected() { return avm2::Error::make(avm2::ErrorClass::ArgumentError, 2126, {}); }

Result<Value> nc_connect(Context& cx, Value self, Args args) {
    if (!is_net_connection(self)) return Value::undefined();
    pennon_core::UpdateContext& ctx = update_context(cx);
    const pennon_gc::GcErased owner = self.as_object().ptr.erase();
    // connect() without an argument acts as connect(null). Whatever is not a String, a number or
    // an object too, takes the local branch below.
    const Value command = args.empty() ? Value::null() : args[0];
    // Must be read before nc_set_key overwrites it, or the earlier connection could no longer be
    // closed.
    const std::optional<ConnectionKey> earlier = nc_key(self);
    // The object holds its new key before the earlier connection's close reports.
    if (!command.is_string()) {
        const ConnectionKey key = NetConnections::register_local(ctx, owner, pennon_core::ScriptMachine::Avm2);
        nc_set_key(cx, self, key);
        if (earlier) NetConnections::close(ctx, *earlier, false);
        // Success is reported last, once the new key is in place and the earlier connection has
        // been closed.
        NetConnections::send_connect_success(ctx, key);
        return Value::undefined();
    }
    // Any other scheme keeps the earlier connection (and records the stub).
    if (auto key = NetConnections::connect_to_gateway(ctx, owner, pennon_core::ScriptMachine::Avm2, std::nullopt,
                                                      utf8(command.as_string()))) {
        // Same order as for a local connection: the new key first, then the close. No success is
        // sent from here for a gateway.
        nc_set_key(cx, self, *key);
        if (earlier) NetConnections::close(ctx, *earlier, false);
    }
    return Value::undefined();
}

Result<Value> nc_add_header(Context& cx, Value self, Args args) {
    if (!is_net_connection(self)) return Value::undefined();
    const ParametersExt p(args);
    const Value param = p.get_value(2);
    // Encoding comes before the key lookup, so a value that cannot be encoded fails even on an
    // unconnected object, while a good one is then dropped without an error. One value goes in,
    // and front() below takes its one node.
    auto encoded = PENNON_TRY(amf0_arguments(cx, {&param, 1}, true, "NetConnection.addHeader"));
    const auto key = nc_key(self);
    if (!key) return Value::undefined();
    update_context(cx).root.net_connections.set_header(
        *key, lso_codec::packet::PacketHeader{lso_codec::SharedStr(utf8_or_null(p.get_value(0))), p.get_bool(1),
                                              std::move(encoded.front())});
    return Value::undefined();
}

Result<Value> nc_call(Context& cx, Value self, Args args) {
    if (!is_net_connection(self)) return Value::undefined();
    const ParametersExt p(args);
    std::optional<pennon_gc::GcErased> responder;
    // Something other than a Responder, null included, is no error: the call is sent without one
    // and its reply has no function to go to.
    if (auto r = p.try_get_object(1); r && r->kind == avm2::ObjectKind::ResponderObject) responder = r->ptr.erase();
    // The first two arguments are the command and the Responder, so call("m", r, 5, "x") sends 5
    // and "x". The size test is needed because subspan(2) on a shorter span is undefined.
    const std::span<const Value> rest = args.size() > 2 ? args.subspan(2) : std::span<const Value>{};
    // An encoding error wins over #2126, since the key is looked up afterwards.
    auto encoded = PENNON_TRY(amf0_arguments(cx, rest, true, "NetConnection.call"));
    const auto key = nc_key(self);
    if (!key) return avm2::fail(not_connected());
    // The arguments travel as one strict array, which is empty when the call has none.
    auto body = lso_codec::make(lso_codec::val::StrictArray{lso_codec::ObjectId::INVALID, std::move(encoded)});
    NetConnections::send_avm2(update_context(cx), *key, utf8_or_null(p.get_value(0)), std::move(body), responder);
    return Value::undefined();
}

Result<Value> nc_close(Context& cx, Value self, Args) {
    if (!is_net_connection(self)) return Value::undefined();
    const auto key = nc_key(self);
    // The key is copied out and the object cleared before the close, so whatever the close sets
    // off finds the object unconnected, and a second close() does nothing.
    nc_set_key(cx, self, std::nullopt);
    // An explicit close passes true; nc_connect passes false when it replaces a connection.
    if (key) NetConnections::close(update_context(cx), *key, true);
    return Value::undefined();
}

Result<Value> nc_connected(Context& cx, Value self, Args) {
    if (!is_net_connection(self)) return Value::undefined();
    const auto key = nc_key(self);
    // Holding a key is not enough: the player's table must still count it as connected.
    return Value::boolean(key && update_context(cx).root.net_connections.connected(*key));
}

Result<Value> nc_uri(Context& cx, Value self, Args) {
    if (!is_net_connection(self)) return Value::undefined();
    const auto key = nc_key(self);
    const auto uri = key ? update_context(cx).root.net_connections.get_uri(*key) : std::nullopt;
    // Null covers both cases: no key on the object, and no URI known for the key.
    if (!uri) return Value::null();
    return string_value(cx, *uri);
}

// The getters a local connection answers; #2126 for a remoting one, a stale
// key or none.
template <int Which>
Result<Value> nc_local_only(Context& cx, Value self, Args) {
    if (!is_net_connection(self)) return Value::undefined();
    const auto key = nc_key(self);
    if (!key || !update_context(cx).root.net_connections.connected(*key)) return avm2::fail(not_connected());
    // Which is fixed for each getter in the bindings at the end, so one body serves them with the
    // same connection check. 4, used for usingTLS, takes the default branch.
    switch (Which) {
        case 0: return string_value(cx, "none");
        case 1: return string_value(cx, "");
        case 2: return string_value(cx, std::string(64, '0'));
        case 3: return string_value(cx, "rtmp");
        default: return Value::boolean(false);
    }
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const InstanceAllocator flash_net_NetConnection::allocator = &net_connection_allocator;
const NativeMethod flash_net_NetConnection::connect = &nc_connect;
const NativeMethod flash_net_NetConnection::addHeader = &nc_add_header;
const NativeMethod flash_net_NetConnection::call = &nc_call;
const NativeMethod flash_net_NetConnection::close = &nc_close;
const NativeMethod flash_net_NetConnection::get_connected = &nc_connected;
const NativeMethod flash_net_NetConnection::get_uri = &nc_uri;
const NativeMethod flash_net_NetConnection::get_connectedProxyType = &nc_local_only<0>;
// farID and nearID share one instantiation, and so do the two nonces below; a change to case 1 or
// 2 changes both getters of the pair.
const NativeMethod flash_net_NetConnection::get_farID = &nc_local_only<1>;
const NativeMethod flash_net_NetConnection::get_nearID = &nc_local_only<1>;
const NativeMethod flash_net_NetConnection::get_farNonce = &nc_local_only<2>;
const NativeMethod flash_net_NetConnection::get_nearNonce = &nc_local_only<2>;
const NativeMethod flash_net_NetConnection::get_protocol = &nc_local_only<3>;
const NativeMethod flash_net_NetConnection::get_usingTLS = &nc_local_only<4>;
}  // namespace pennon_core::avm2::natives
