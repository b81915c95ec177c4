// NetConnection: local connections for streams and remoting connections to
// HTTP gateways, entries of the player's connection table. Calls and headers
// travel as AMF0; status and replies come back through the table.
#include "base/text.hpp"
#include "core/avm1/amf.hpp"
#include "core/avm1/display_access.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/net_classes.hpp"
#include "core/avm1/globals/payload_native.hpp"
#include "core/avm1/object_data.hpp"
#include "core/net/net_connections.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stub.hpp"

namespace pennon_core::avm1::globals::net_connection {

namespace {

// The script object's link to the player's connection table. The key is empty until a connect
// succeeds and again after a close, and the entry it names belongs to the table. It is marked as a
// leaf for the collector because it holds a key and no collected pointers.
struct NetConnectionData {
    static constexpr bool gc_leaf = true;
    std::optional<pennon_core::ConnectionKey> key;
};

bool nc_remoting_prefix(const std::string& s) {
    auto starts = [&](std::string_view p) {
        return s.size() >= p.size() && pennon::equals_ignoring_ascii_case(std::string_view(s).substr(0, p.size()), p);
    };
    return starts("http://") || starts("https://");
}

using Payload = pennon_gc::Gc<NetConnectionData>;

// Adapts a function that takes the payload to the plain native signature, naming the native kind
// it belongs to. The natives below can therefore start from the payload instead of looking it up
// on `this`.
template <PayloadNative<NetConnectionData> F>
constexpr NativeFunction on_connection = on_payload<NetConnectionData, NativeObject::Kind::NetConnection, F>;

// Takes one of two routes. A missing or null command opens a local connection, and an HTTP or
// HTTPS address opens a gateway. Any other command is recorded as a stub and leaves the present
// connection as it was.
Result<Value> nc_connect(Activation& a, Object this_obj, Payload payload, std::span<const Value> args) {
    auto* ctx = update_of(a);
    // The old key is copied out because the payload is overwritten before the old entry is closed
    // on the gateway route.
    const auto key = payload->key;
    const pennon_gc::GcErased self = this_obj.ptr().erase();
    if (given(args, 0) && !args[0].is_null()) {
        const AvmString command = PENNON_TRY(args[0].coerce_to_string(a));
        const std::string url = text_utf8(command.as_wstr());
        if (!ctx) return Value();
        if (!nc_remoting_prefix(url)) {
            ctx->stubs.encounter(
                pennon_core::Stub::avm1_method("NetConnection", "connect", "with non-null, non-http command"));
            return Value();
        }
        // The new key is held before the old entry's close status runs.
        if (auto k = pennon_core::NetConnections::connect_to_gateway(*ctx, self, pennon_core::ScriptMachine::Avm1,
                                                                     std::nullopt, url)) {
            // Reached only when the gateway gave a key. If it gave none, the payload keeps its old
            // key and the old entry stays open.
            payload.write(a.gc()).key = *k;
            if (key) pennon_core::NetConnections::close(*ctx, *key, false);
        }
        return Value();
    }
    // Without an update context there is no table to connect through, so the payload keeps what it
    // has.
    if (!ctx) return Value();
    // The local entry's success status goes out inside; the old entry closes first.
    const auto k = pennon_core::NetConnections::connect_to_local(*ctx, self, pennon_core::ScriptMachine::Avm1, key);
    payload.write(a.gc()).key = k;
    return Value();
}

// Closing with no connection does nothing, so a second close is harmless to the table.
Result<Value> nc_close(Activation& a, Object, Payload payload, std::span<const Value>) {
    auto* ctx = update_of(a);
    const auto key = payload->key;
    if (!key) return Value();
    // The key is cleared before the table closes the entry, so script run by the close status
    // already finds this object unconnected and cannot close the same entry again.
    payload.write(a.gc()).key.reset();
    if (ctx) pennon_core::NetConnections::close(*ctx, *key, true);
    return Value();
}

// The first argument is the command, the second the responder and the rest the values to send:
// call("f", r, 1, 2) sends 1 and 2 to "f" and gives r the reply. Coercion and serialization come
// before the connection check, so their effects and errors happen even on an unconnected object.
Result<Value> nc_call(Activation& a, Object, Payload payload, std::span<const Value> args) {
    auto* ctx = update_of(a);
    const auto key = payload->key;
    const AvmString command = PENNON_TRY(arg(args, 0).coerce_to_string(a));
    std::vector<lso_codec::Shared> values;
    for (size_t i = 2; i < args.size(); ++i) {
        auto v = PENNON_TRY(amf::serialize_with_context(a, args[i], amf::Purpose::NetConnection));
        // One value with no serialized form drops the whole call, not just that value, so the
        // receiver does not get a list with shifted positions.
        if (!v) return Value();
        values.push_back(std::move(*v));
    }
    if (!key || !ctx) return Value();
    // The values travel together as one array in argument order, which is empty when only a
    // command was given.
    auto body = lso_codec::make(lso_codec::val::StrictArray{lso_codec::ObjectId::INVALID, std::move(values)});
    // With no second argument there is nobody to answer, so the message goes straight to the entry
    // without a responder. The lookup can come back empty even though a key is held, hence the
    // check.
    if (args.size() < 2) {
        if (auto* entry = ctx->root.net_connections.get(*key))
            entry->send(text_utf8(command.as_wstr()), std::nullopt, std::move(body));
        return Value();
    }
    // The responder becomes an object only after the values are serialized and the connection is
    // known to exist, so its coercion does not run for a call that is dropped earlier.
    const Object responder = PENNON_TRY(args[1].coerce_to_object_or_bare(a));
    pennon_core::NetConnections::send_avm1(*ctx, *key, text_utf8(command.as_wstr()), std::move(body),
                                           responder.ptr().erase());
    return Value();
}

// All three arguments are coerced before the connection is checked. A missing second argument
// gives false and a missing third is serialized as undefined.
Result<Value> nc_add_header(Activation& a, Object, Payload payload, std::span<const Value> args) {
    auto* ctx = update_of(a);
    const auto key = payload->key;
    const AvmString name = PENNON_TRY(arg(args, 0).coerce_to_string(a));
    const bool must = arg(args, 1).as_bool(a.swf_version());
    auto v = PENNON_TRY(amf::serialize_with_context(a, arg(args, 2), amf::Purpose::NetConnection));
    // Nothing is kept for later: a header added before connect is dropped, because headers belong
    // to the table entry.
    if (!v || !key || !ctx) return Value();
    ctx->root.net_connections.set_header(
        *key, lso_codec::packet::PacketHeader{lso_codec::SharedStr(text_utf8(name.as_wstr())), must, *v});
    return Value();
}

// Holding a key is not enough, since the table decides whether the entry it names is connected. No
// key or no context counts as unconnected.
bool nc_connected(Activation& a, Payload payload) {
    auto* ctx = update_of(a);
    const auto key = payload->key;
    return key && ctx && ctx->root.net_connections.connected(*key);
}

Result<Value> nc_is_connected(Activation& a, Object, Payload payload, std::span<const Value>) {
    return Value::boolean(nc_connected(a, payload));
}

Result<Value> nc_uri(Activation& a, Object, Payload payload, std::span<const Value>) {
    auto* ctx = update_of(a);
    const auto key = payload->key;
    if (!key || !ctx) return Value();
    // The table may hold no address for the entry, and the result is then undefined, as it is
    // without a key.
    if (auto uri = ctx->root.net_connections.get_uri(*key)) return Value::string(AvmString::new_utf8(a.gc(), *uri));
    return Value();
}

Result<Value> nc_protocol(Activation& a, Object, Payload payload, std::span<const Value>) {
    // The answer is the same for local and gateway connections; an unconnected object gives
    // undefined.
    if (nc_connected(a, payload)) return Value::string(AvmString::new_ascii_static(a.gc(), "rtmp"));
    return Value();
}

// Attaches a fresh payload with no key, so a new object starts unconnected. The payload has to be
// in place before the methods can work, as they are bound to this native kind.
Result<Value> nc_constructor(Activation& a, Object this_obj, std::span<const Value>) {
    const auto data = a.gc().alloc<NetConnectionData>(NetConnectionData{});
    this_obj.set_native(a.gc(), NativeObject::with_handle(NativeObject::Kind::NetConnection, data.erase()));
    return Value::object(this_obj);
}

// For the methods, which stay out of enumeration and cannot be deleted; the getters below pass no
// attributes.
constexpr uint16_t kHidden = attr::DONT_ENUM | attr::DONT_DELETE;

constexpr Member kMembers[] = {
    method("connect", on_connection<nc_connect>, kHidden),
    method("close", on_connection<nc_close>, kHidden),
    method("call", on_connection<nc_call>, kHidden),
    method("addHeader", on_connection<nc_add_header>, kHidden),
    getter("isConnected", on_connection<nc_is_connected>, 0),
    getter("uri", on_connection<nc_uri>, 0),
    getter("protocol", on_connection<nc_protocol>, 0),
};

}  // namespace

// Calling the class as a function runs the same code as constructing it.
constexpr ClassBinding binding{
    .name = "NetConnection", .call = nc_constructor, .construct = nc_constructor, .prototype = kMembers};

}  // namespace pennon_core::avm1::globals::net_connection
