// LocalConnection: names listened on and messages sent through the player's
// LocalConnections (and the window's bus); arguments travel as AMF0.
#include "core/avm1/amf.hpp"
#include "core/avm1/display_access.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/net_classes.hpp"
#include "core/avm1/globals/payload_native.hpp"
#include "core/avm1/object_data.hpp"
#include "core/common/swf_movie.hpp"
#include "core/local_connection/local_connections.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"

namespace pennon_core::avm1::globals::local_connection {

namespace {

// Keeps one listening name per script object and passes that object's messages to the player's
// shared connection list. The constructor attaches an empty record to the object, connect fills in
// the name once the list has granted it, and close clears it and gives it back. Sending needs no
// earlier connect: it checks its arguments, serializes the rest and hands them on with the root
// movie's domain. Bad arguments give false rather than a thrown error, though errors from
// serializing an argument propagate.
struct LocalConnectionData {
    // Null until connect succeeds and again after close, so it also serves as the connected flag.
    // It holds the qualified name, the same text close must hand back.
    AvmString name;
    // The collector finds the name only through here; any further collected field must be traced
    // too.
    void trace(pennon_gc::Tracer& t) const { name.trace(t); }
};

// Always the root movie's domain, whichever clip runs the script; an empty URL stands in when
// there is no root movie.
std::string lc_root_domain(UpdateContext& ctx) {
    return pennon_core::LocalConnections::get_domain(ctx.root.root_movie.gc() ? ctx.root.root_movie->url : "");
}

using Payload = pennon_gc::Gc<LocalConnectionData>;

Result<Value> lc_connect(Activation& a, Object this_obj, std::span<const Value> args) {
    auto& mc = a.gc();
    auto* ctx = update_of(a);
    // No conversion is tried: a number or an object as the name is refused.
    if (args.empty() || !args[0].is_string()) return Value::boolean(false);
    const std::string name = text_utf8(args[0].get_string().as_wstr());
    if (name.empty() || name.find(':') != std::string::npos) return Value::boolean(false);
    const auto payload = payload_of<LocalConnectionData, NativeObject::Kind::LocalConnection>(this_obj);
    if (!payload) return Value();
    // One name at a time: a second connect fails until close has cleared the first.
    if ((*payload)->name || !ctx) return Value::boolean(false);
    const auto qualified = pennon_core::LocalConnections::qualify_for_listening(lc_root_domain(*ctx), name);
    if (!qualified) return Value::boolean(false);
    // The claim comes before the name is stored, so a refused claim leaves the object unconnected
    // and free to try again.
    if (!ctx->root.local_connections.claim_name(*qualified,
                                                pennon_core::LocalConnectionKind::avm1(this_obj.ptr().erase())))
        return Value::boolean(false);
    payload->write(mc).name = AvmString::new_utf8(mc, *qualified);
    return Value::boolean(true);
}

// True means the message was well formed, not that anyone received it.
Result<Value> lc_send(Activation& a, Object this_obj, std::span<const Value> args) {
    auto* ctx = update_of(a);
    if (args.size() < 2 || !args[0].is_string() || !args[1].is_string()) return Value::boolean(false);
    const std::string name = text_utf8(args[0].get_string().as_wstr());
    const std::string method = text_utf8(args[1].get_string().as_wstr());
    if (name.empty() || method.empty()) return Value::boolean(false);
    // An exact, case-sensitive match: "send" is refused, "Send" passes.
    for (const char* reserved : {"send", "connect", "close", "allowDomain", "allowInsecureDomain", "domain"})
        if (method == reserved) return Value::boolean(false);
    std::vector<lso_codec::Shared> values;
    // Values start at the third argument, after the name and the method. All are serialized before
    // anything is sent, so one failure sends nothing.
    for (size_t i = 2; i < args.size(); ++i) {
        auto v = PENNON_TRY(amf::serialize_with_context(a, args[i], amf::Purpose::LocalConnection));
        if (!v) return Value::boolean(false);
        values.push_back(std::move(*v));
    }
    if (ctx)
        ctx->root.local_connections.send(lc_root_domain(*ctx),
                                         pennon_core::LocalConnectionKind::avm1(this_obj.ptr().erase()), name, method,
                                         std::move(values));
    return Value::boolean(true);
}

Result<Value> lc_close(Activation& a, Object, Payload payload, std::span<const Value>) {
    auto* ctx = update_of(a);
    if (!payload->name) return Value();
    // Copied out before the field is cleared, since the list needs the text to release the name.
    const std::string name = text_utf8(payload->name.as_wstr());
    payload.write(a.gc()).name = AvmString();
    if (ctx) ctx->root.local_connections.close(name);
    return Value();
}

Result<Value> lc_domain(Activation& a, Object, std::span<const Value>) {
    auto* ctx = update_of(a);
    std::string url;
    // The movie of the base clip wins over the root, so code in a loaded movie sees that movie's
    // own domain.
    if (auto clip = base_clip(a); clip && clip->base().movie.gc()) url = clip->base().movie->url;
    else if (ctx && ctx->root.root_movie.gc()) url = ctx->root.root_movie->url;
    return Value::string(AvmString::new_utf8(a.gc(), pennon_core::LocalConnections::get_domain(url)));
}

Result<Value> lc_is_per_user(Activation& a, Object, std::span<const Value>) {
    stub_method(a, "LocalConnection", "isPerUser");
    return Value();
}

Result<Value> lc_constructor(Activation& a, Object this_obj, std::span<const Value>) {
    // Every object gets its own record; without one, connect returns undefined.
    const auto data = a.gc().alloc<LocalConnectionData>(LocalConnectionData{});
    this_obj.set_native(a.gc(), NativeObject::with_handle(NativeObject::Kind::LocalConnection, data.erase()));
    return Value::object(this_obj);
}

constexpr uint16_t kHidden = attr::DONT_ENUM | attr::DONT_DELETE;

constexpr Member kMembers[] = {
    method("connect", lc_connect, kHidden),
    method("send", lc_send, kHidden),
    method("close", on_payload<LocalConnectionData, NativeObject::Kind::LocalConnection, lc_close>, kHidden),
    method("domain", lc_domain, kHidden),
    getter("isPerUser", lc_is_per_user, kHidden),
};

}  // namespace

constexpr ClassBinding binding{
    .name = "LocalConnection", .call = lc_constructor, .construct = lc_constructor, .prototype = kMembers};

}  // namespace pennon_core::avm1::globals::local_connection
