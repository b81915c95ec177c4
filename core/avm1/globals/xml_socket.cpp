// XMLSocket: a connection of the player's socket table whose messages end in
// a zero byte. Framing, buffering and the events are the table's; this class
// keeps the handle and the timeout and makes the default onData's XML.
#include <cmath>

#include "base/log.hpp"
#include "core/avm1/display_access.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/net_classes.hpp"
#include "core/avm1/globals/payload_native.hpp"
#include "core/avm1/object_data.hpp"
#include "core/common/swf_movie.hpp"
#include "core/net/sockets.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "url/url.hpp"

namespace pennon_core::avm1::globals::xml_socket {

namespace {

// Ties a script object to an entry of the player's socket table, known here by an optional key.
// connect opens the entry and stores its key; send and close act on that key and do nothing before
// the first connect. The default onData builds an XML object from the message and hands it to
// onXML, so a script may replace either step.
constexpr const char* kXmlSocketTarget = "pennon_core::avm1::globals::xml_socket";

struct XmlSocketData {
    // Tells the collector that the record holds no references to trace. That is true of a key and
    // an integer; a field with a collected handle would make it wrong.
    static constexpr bool gc_leaf = true;
    std::optional<pennon_core::SocketKey> key;
    // In milliseconds, so 20 seconds until a script sets another value.
    uint32_t timeout_ms = 20000;
};

uint16_t xs_port(double n) {
    // NaN and the infinities give 0; other numbers wrap at 65536, so 65616 gives 80 and -1 gives
    // 65535.
    if (!std::isfinite(n)) return 0;
    double r = std::fmod(std::trunc(n), 65536.0);
    if (r < 0) r += 65536;
    return static_cast<uint16_t>(r);
}

uint32_t xs_u32(double n) {
    // The same wrapping at 2 to the power 32: -1 becomes 4294967295, a very long timeout rather
    // than none.
    if (!std::isfinite(n)) return 0;
    double r = std::fmod(std::trunc(n), 4294967296.0);
    if (r < 0) r += 4294967296.0;
    return static_cast<uint32_t>(r);
}

// The host of the movie running the code, for a connect without one.
Value xs_default_host(Activation& a) {
    std::string url;
    // The movie of the running clip comes first, as it may have been loaded from another host than
    // the root movie, which is the fallback.
    if (auto clip = base_clip(a); clip && clip->base().movie.gc()) url = clip->base().movie->url;
    else if (auto* ctx = update_of(a); ctx && ctx->root.root_movie.gc()) url = ctx->root.root_movie->url;
    auto parsed = pennon_url::Url::parse(url);
    if (!parsed) {
        PENNON_ERROR(kXmlSocketTarget, "XMLSocket::connect: Unable to parse movie URL");
        return Value();
    }
    // A movie opened from a file, or with an address that has no host, connects to the local
    // machine.
    if (parsed->scheme() == "file" || !parsed->host() || parsed->host()->empty())
        return Value::string(AvmString::new_ascii_static(a.gc(), "localhost"));
    return Value::string(AvmString::new_utf8(a.gc(), *parsed->host()));
}

// onConnect, onClose and onXML do nothing until a script replaces them.
Result<Value> xs_nothing(Activation&, Object, std::span<const Value>) { return Value(); }

// The default onData: a document that does not parse still reaches onXML,
// with its status.
Result<Value> xs_on_data(Activation& a, Object this_obj, std::span<const Value> args) {
    auto& mc = a.gc();
    if (!a.avm1) return Value();
    // XML is looked up among the globals on each message, so a script's replacement for the class
    // is used.
    const Value cls =
        PENNON_TRY(a.avm1->env_for(a.swf_version()).global.get(AvmString::new_ascii_static(mc, "XML"), a));
    std::optional<Value> doc;
    if (cls.is_object() && cls.get_object().is_function()) {
        auto made = cls.get_object().construct(a, args);
        // A value thrown by the constructor counts as a bad message, which is dropped with a
        // warning below; other errors are passed up.
        if (!made && !made.error().is(Error::Kind::ThrownValue)) return std::unexpected(made.error());
        if (made) doc = *made;
    }
    if (!doc) {
        PENNON_WARN(kXmlSocketTarget, "default XMLSocket.onData() received invalid XML; message ignored");
        return Value();
    }
    PENNON_TRY(this_obj.call_method(AvmString::new_ascii_static(mc, "onXML"), std::span<const Value>(&*doc, 1), a,
                                    CallReason::Special));
    return Value();
}

using Payload = pennon_gc::Gc<XmlSocketData>;

template <PayloadNative<XmlSocketData> F>
constexpr NativeFunction on_socket = on_payload<XmlSocketData, NativeObject::Kind::XmlSocket, F>;

Result<Value> xs_get_timeout(Activation&, Object, Payload payload, std::span<const Value>) {
    return Value::number(payload->timeout_ms);
}

Result<Value> xs_set_timeout(Activation& a, Object, Payload payload, std::span<const Value> args) {
    const double n = PENNON_TRY(arg(args, 0).coerce_to_f64(a));
    // connect reads the value when it opens a connection, so a change counts from the next
    // connect.
    payload.write(a.gc()).timeout_ms = xs_u32(n);
    return Value();
}

Result<Value> xs_close(Activation& a, Object, Payload payload, std::span<const Value>) {
    auto* ctx = update_of(a);
    if (ctx && payload->key) ctx->root.sockets.close(*payload->key);
    return Value();
}

Result<Value> xs_connect(Activation& a, Object this_obj, Payload payload, std::span<const Value> args) {
    auto* ctx = update_of(a);
    // A missing or null host means the host the movie came from.
    Value host = given(args, 0) && !args[0].is_null() ? args[0] : xs_default_host(a);
    const AvmString host_s = PENNON_TRY(host.coerce_to_string(a));
    const double port_n = PENNON_TRY(arg(args, 1).coerce_to_f64(a));
    std::string host_text = text_utf8(host_s.as_wstr());
    // The host ends at its first zero character: "a\0b" connects to "a".
    if (const size_t nul = host_text.find('\0'); nul != std::string::npos) host_text.resize(nul);
    if (!ctx) return Value::boolean(true);
    // The old key goes along, so the table knows which connection this object had before; the new
    // key then replaces it.
    const auto key = ctx->root.sockets.open_xml_socket(*ctx, this_obj.ptr().erase(), payload->key, std::move(host_text),
                                                       xs_port(port_n), std::chrono::milliseconds(payload->timeout_ms));
    payload.write(a.gc()).key = key;
    // True says that the attempt was made; its outcome comes later through onConnect.
    return Value::boolean(true);
}

Result<Value> xs_send(Activation& a, Object, Payload payload, std::span<const Value> args) {
    auto* ctx = update_of(a);
    // Tested before the conversion, so a send without a connection runs no script code.
    if (!payload->key) return Value();
    const AvmString text = PENNON_TRY(arg(args, 0).coerce_to_string(a));
    if (ctx) ctx->root.sockets.send_xml(*payload->key, text_utf8(text.as_wstr()));
    return Value();
}

Result<Value> xs_constructor(Activation& a, Object this_obj, std::span<const Value>) {
    const auto data = a.gc().alloc<XmlSocketData>(XmlSocketData{});
    this_obj.set_native(a.gc(), NativeObject::with_handle(NativeObject::Kind::XmlSocket, data.erase()));
    return Value::object(this_obj);
}

// Keeps the handlers out of for-in loops and safe from delete. They are not read-only, since
// scripts are meant to assign their own.
constexpr uint16_t kHidden = attr::DONT_ENUM | attr::DONT_DELETE;

// The handlers are not wrapped in on_socket, so the default onData also works on an object without
// a socket record.
constexpr Member kMembers[] = {
    getter("timeout", on_socket<xs_get_timeout>, 0),
    setter("timeout", on_socket<xs_set_timeout>),
    method("close", on_socket<xs_close>, 0),
    method("connect", on_socket<xs_connect>, 0),
    method("send", on_socket<xs_send>, 0),
    method("onConnect", xs_nothing, kHidden),
    method("onClose", xs_nothing, kHidden),
    method("onData", xs_on_data, kHidden),
    method("onXML", xs_nothing, kHidden),
};

}  // namespace

// Calling XMLSocket without new also gives its this object a fresh record, with no key and the
// default timeout.
constexpr ClassBinding binding{
    .name = "XMLSocket", .call = xs_constructor, .construct = xs_constructor, .prototype = kMembers};

}  // namespace pennon_core::avm1::globals::xml_socket
