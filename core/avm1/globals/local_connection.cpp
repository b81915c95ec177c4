// LocalConnection: names listened on and messages sent through the player's
// LocalConnections (and the window's bus); arguments travel as AMF0.
#include "core/avm1/amf.hpp"
#include "core/avm1/display_access.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/net_classes.hpp"
#include "core/avm1/object_data.hpp"
#include "core/common/swf_movie.hpp"
#include "core/local_connection/local_connections.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"

namespace pennon_core::avm1::globals::local_connection {

namespace {

struct LocalConnectionData {
    AvmString name;
    void trace(pennon_gc::Tracer& t) const { name.trace(t); }
};

std::optional<pennon_gc::Gc<LocalConnectionData>> lc_payload(Object o) {
    const NativeObject& n = o.native();
    if (n.kind != NativeObject::Kind::LocalConnection || !n.handle) return std::nullopt;
    return n.handle.downcast_unchecked<LocalConnectionData>();
}

std::string lc_root_domain(UpdateContext& ctx) {
    return pennon_core::LocalConnections::get_domain(ctx.root.root_movie.gc() ? ctx.root.root_movie->url : "");
}

enum LocalConnectionMember : uint16_t { kConnect, kSend, kClose, kDomain, kIsPerUser };

Result<Value> lc_method(Activation& a, Object this_obj, std::span<const Value> args, uint16_t index) {
    auto& mc = a.gc();
    auto* ctx = update_of(a);
    switch (index) {
        case kConnect: {
            if (args.empty() || !args[0].is_string()) return Value::boolean(false);
            const std::string name = text_utf8(args[0].get_string().as_wstr());
            if (name.empty() || name.find(':') != std::string::npos) return Value::boolean(false);
            const auto payload = lc_payload(this_obj);
            if (!payload) return Value();
            if ((*payload)->name || !ctx) return Value::boolean(false);
            const auto qualified = pennon_core::LocalConnections::qualify_for_listening(lc_root_domain(*ctx), name);
            if (!qualified) return Value::boolean(false);
            if (!ctx->root.local_connections.claim_name(*qualified,
                                                        pennon_core::LocalConnectionKind::avm1(this_obj.ptr().erase())))
                return Value::boolean(false);
            payload->write(mc).name = AvmString::new_utf8(mc, *qualified);
            return Value::boolean(true);
        }
        case kSend: {
            if (args.size() < 2 || !args[0].is_string() || !args[1].is_string()) return Value::boolean(false);
            const std::string name = text_utf8(args[0].get_string().as_wstr());
            const std::string method = text_utf8(args[1].get_string().as_wstr());
            if (name.empty() || method.empty()) return Value::boolean(false);
            for (const char* reserved : {"send", "connect", "close", "allowDomain", "allowInsecureDomain", "domain"})
                if (method == reserved) return Value::boolean(false);
            std::vector<lso_codec::Shared> values;
            for (size_t i = 2; i < args.size(); ++i) {
                auto v = PENNON_TRY(amf::serialize_with_context(a, args[i], amf::Purpose::LocalConnection));
                if (!v) return Value::boolean(false);
                values.push_back(std::move(*v));
            }
            if (ctx)
                ctx->root.local_connections.send(lc_root_domain(*ctx),
                                                 pennon_core::LocalConnectionKind::avm1(this_obj.ptr().erase()), name,
                                                 method, std::move(values));
            return Value::boolean(true);
        }
        case kClose: {
            const auto payload = lc_payload(this_obj);
            if (!payload || !(*payload)->name) return Value();
            const std::string name = text_utf8((*payload)->name.as_wstr());
            payload->write(mc).name = AvmString();
            if (ctx) ctx->root.local_connections.close(name);
            return Value();
        }
        case kDomain: {
            std::string url;
            if (auto clip = base_clip(a); clip && clip->base().movie.gc()) url = clip->base().movie->url;
            else if (ctx && ctx->root.root_movie.gc()) url = ctx->root.root_movie->url;
            return Value::string(AvmString::new_utf8(mc, pennon_core::LocalConnections::get_domain(url)));
        }
        case kIsPerUser: stub_method(a, "LocalConnection", "isPerUser"); return Value();
        default: return Value();
    }
}

Result<Value> lc_constructor(Activation& a, Object this_obj, std::span<const Value>) {
    const auto data = a.gc().alloc<LocalConnectionData>(LocalConnectionData{});
    this_obj.set_native(a.gc(), NativeObject::with_handle(NativeObject::Kind::LocalConnection, data.erase()));
    return Value::object(this_obj);
}

}  // namespace

FunctionData class_body() { return FunctionData::of_native(lc_constructor, lc_constructor); }

void fill(const ClassTables& t) {
    auto& mc = t.mc;
    const Value fn_proto = Value::object(t.function_proto);
    auto name = [&](const char* n) { return AvmString::new_ascii_static(mc, n); };
    auto table = [&](uint16_t i) {
        return FunctionObject::build(mc, FunctionData::of_table(lc_method, i), fn_proto, std::nullopt);
    };
    constexpr uint16_t hidden = attr::DONT_ENUM | attr::DONT_DELETE;
    const Object proto = t.proto("LocalConnection");
    for (const auto& [n, i] : {std::pair<const char*, uint16_t>{"connect", kConnect},
                               {"send", kSend},
                               {"close", kClose},
                               {"domain", kDomain}})
        proto.define_value(mc, name(n), Value::object(table(i)), hidden);
    proto.add_property(mc, name("isPerUser"), table(kIsPerUser), std::nullopt, hidden);
}

}  // namespace pennon_core::avm1::globals::local_connection
