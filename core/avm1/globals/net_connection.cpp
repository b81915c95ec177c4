// NetConnection: local connections for streams and remoting connections to
// HTTP gateways, entries of the player's connection table. Calls and headers
// travel as AMF0; status and replies come back through the table.
#include "core/avm1/amf.hpp"
#include "core/avm1/display_access.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/net_classes.hpp"
#include "core/avm1/object_data.hpp"
#include "core/net/net_connections.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stub.hpp"

namespace pennon_core::avm1::globals::net_connection {

namespace {

struct NetConnectionData {
    static constexpr bool gc_leaf = true;
    std::optional<pennon_core::ConnectionKey> key;
};

std::optional<pennon_gc::Gc<NetConnectionData>> nc_payload(Object o) {
    const NativeObject& n = o.native();
    if (n.kind != NativeObject::Kind::NetConnection || !n.handle) return std::nullopt;
    return n.handle.downcast_unchecked<NetConnectionData>();
}

bool nc_remoting_prefix(const std::string& s) {
    auto starts = [&](std::string_view p) {
        if (s.size() < p.size()) return false;
        for (size_t i = 0; i < p.size(); ++i) {
            char c = s[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != p[i]) return false;
        }
        return true;
    };
    return starts("http://") || starts("https://");
}

enum NetConnectionMember : uint16_t { kConnect, kClose, kCall, kAddHeader, kIsConnected, kUri, kProtocol };

Result<Value> nc_method(Activation& a, Object this_obj, std::span<const Value> args, uint16_t index) {
    const auto payload = nc_payload(this_obj);
    if (!payload) return Value();
    auto& mc = a.gc();
    auto* ctx = update_of(a);
    const auto key = (*payload)->key;
    const pennon_gc::GcErased self = this_obj.ptr().erase();
    switch (index) {
        case kConnect: {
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
                if (auto k = pennon_core::NetConnections::connect_to_gateway(
                        *ctx, self, pennon_core::ScriptMachine::Avm1, std::nullopt, url)) {
                    payload->write(mc).key = *k;
                    if (key) pennon_core::NetConnections::close(*ctx, *key, false);
                }
                return Value();
            }
            if (!ctx) return Value();
            // The local entry's success status goes out inside; the old entry closes first.
            const auto k =
                pennon_core::NetConnections::connect_to_local(*ctx, self, pennon_core::ScriptMachine::Avm1, key);
            payload->write(mc).key = k;
            return Value();
        }
        case kClose: {
            if (!key) return Value();
            payload->write(mc).key.reset();
            if (ctx) pennon_core::NetConnections::close(*ctx, *key, true);
            return Value();
        }
        case kCall: {
            const AvmString command = PENNON_TRY(arg(args, 0).coerce_to_string(a));
            std::vector<lso_codec::Shared> values;
            for (size_t i = 2; i < args.size(); ++i) {
                auto v = PENNON_TRY(amf::serialize_with_context(a, args[i], amf::Purpose::NetConnection));
                if (!v) return Value();
                values.push_back(std::move(*v));
            }
            if (!key || !ctx) return Value();
            auto body = lso_codec::make(lso_codec::val::StrictArray{lso_codec::ObjectId::INVALID, std::move(values)});
            if (args.size() < 2) {
                if (auto* entry = ctx->root.net_connections.get(*key))
                    entry->send(text_utf8(command.as_wstr()), std::nullopt, std::move(body));
                return Value();
            }
            const Object responder = PENNON_TRY(args[1].coerce_to_object_or_bare(a));
            pennon_core::NetConnections::send_avm1(*ctx, *key, text_utf8(command.as_wstr()), std::move(body),
                                                   responder.ptr().erase());
            return Value();
        }
        case kAddHeader: {
            const AvmString name = PENNON_TRY(arg(args, 0).coerce_to_string(a));
            const bool must = arg(args, 1).as_bool(a.swf_version());
            auto v = PENNON_TRY(amf::serialize_with_context(a, arg(args, 2), amf::Purpose::NetConnection));
            if (!v || !key || !ctx) return Value();
            ctx->root.net_connections.set_header(
                *key, lso_codec::packet::PacketHeader{lso_codec::SharedStr(text_utf8(name.as_wstr())), must, *v});
            return Value();
        }
        case kIsConnected: return Value::boolean(key && ctx && ctx->root.net_connections.connected(*key));
        case kUri: {
            if (!key || !ctx) return Value();
            if (auto uri = ctx->root.net_connections.get_uri(*key)) return Value::string(AvmString::new_utf8(mc, *uri));
            return Value();
        }
        case kProtocol:
            if (key && ctx && ctx->root.net_connections.connected(*key))
                return Value::string(AvmString::new_ascii_static(mc, "rtmp"));
            return Value();
        default: return Value();
    }
}

Result<Value> nc_constructor(Activation& a, Object this_obj, std::span<const Value>) {
    const auto data = a.gc().alloc<NetConnectionData>(NetConnectionData{});
    this_obj.set_native(a.gc(), NativeObject::with_handle(NativeObject::Kind::NetConnection, data.erase()));
    return Value::object(this_obj);
}

}  // namespace

FunctionData class_body() { return FunctionData::of_native(nc_constructor, nc_constructor); }

void fill(const ClassTables& t) {
    auto& mc = t.mc;
    const Value fn_proto = Value::object(t.function_proto);
    auto name = [&](const char* n) { return AvmString::new_ascii_static(mc, n); };
    auto table = [&](uint16_t i) {
        return FunctionObject::build(mc, FunctionData::of_table(nc_method, i), fn_proto, std::nullopt);
    };
    const Object proto = t.proto("NetConnection");
    for (const auto& [n, i] : {std::pair<const char*, uint16_t>{"connect", kConnect},
                               {"close", kClose},
                               {"call", kCall},
                               {"addHeader", kAddHeader}})
        proto.define_value(mc, name(n), Value::object(table(i)), attr::DONT_ENUM | attr::DONT_DELETE);
    for (const auto& [n, i] :
         {std::pair<const char*, uint16_t>{"isConnected", kIsConnected}, {"uri", kUri}, {"protocol", kProtocol}})
        proto.add_property(mc, name(n), table(i), std::nullopt, 0);
}

}  // namespace pennon_core::avm1::globals::net_connection
