/*
 * Builds Namespace and QName objects from script values and answers their getters and string
 * forms. construct_namespace and construct_qname choose a path by the number of arguments and then
 * by what each one is: a QName, a Namespace, or a value converted to text. The native constructors
 * go through these two functions, as does namespace_arg for the XML methods, so script and XML
 * code get the same rules. A failed text conversion ends the construction and its error is passed
 * on. The constants at the end connect the handlers to the library's declarations.
 */
#include "core/avm2/run/name_natives.hpp"

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/e4x/xml_name.hpp"
#include "core/avm2/namespace_object.hpp"
#include "core/avm2/qname_object.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/run/xml_object.hpp"

namespace pennon_core::avm2 {

namespace {

AvmString empty(Avm2& m) { return m.cx.strings.common().empty(); }

// A package namespace for the URI, as the root movie's code sees it.
Namespace package_ns(Avm2& m, AvmString uri, ApiVersion v) {
    // The URI may be a string fresh from a conversion, so it is interned before the namespace is
    // made from it.
    return Namespace::make_public(m.cx.mc(), m.cx.strings.intern(uri), v);
}
Namespace package_ns(Avm2& m, AvmString uri) { return package_ns(m, uri, m.cx.root_version); }

bool is_namespace_object(Value v) { return v.is_object() && v.as_object().kind == ObjectKind::NamespaceObject; }

Result<AvmString> text_of(Avm2& m, Value v) { return to_string_full(m, v); }

Error illegal_prefix(AvmString prefix) { return type_error(1098, {prefix.as_wstr()}); }

// An absent prefix and an empty one are different results. The text "urn:a" has length 5, so its
// prefix stays absent and reads as undefined in script; the text "" gets the prefix "".
Result<Object> namespace_of_one(Avm2& m, Value x) {
    Context& cx = m.cx;
    if (is_qname_object(x)) {
        const Multiname& n = qname_data(x.as_object()).name;
        AvmString uri = empty(m);
        // A set of several namespaces has no single URI, so uri stays empty and the result is the
        // empty namespace with an empty prefix.
        if (!n.ns.is_multiple()) {
            const Namespace q = n.ns.at(0);
            // The any namespace must leave here, before its URI is read below.
            if (q.is_any()) return namespace_object_from_ns_and_prefix(cx, Namespace::any(), empty(m));
            uri = q.uri().as_string();
        }
        if (uri.len() == 0) return namespace_object_from_ns_and_prefix(cx, package_ns(m, uri), empty(m));
        return namespace_object_from_ns_and_prefix(cx, package_ns(m, uri), std::nullopt);
    }
    if (is_namespace_object(x)) {
        const NamespaceObjectData& d = namespace_data(x.as_object());
        // Namespace and prefix are taken over as they are, without package_ns, so neither the any
        // namespace nor an API version is changed.
        return namespace_object_from_ns_and_prefix(cx, d.ns, d.prefix);
    }
    auto uri = PENNON_TRY(text_of(m, x));
    std::optional<AvmString> prefix;
    if (uri.len() == 0) prefix = empty(m);
    return namespace_object_from_ns_and_prefix(cx, package_ns(m, uri), prefix);
}

// The prefix comes first, as in script, but the URI is converted first, so its error wins when
// both conversions would fail. An empty URI allows no prefix but the empty one: ("p", "") fails
// with 1098, ("", "") keeps the prefix "", and ("p", "urn:a") keeps "p".
Result<Object> namespace_of_two(Avm2& m, Value p, Value u) {
    AvmString uri = empty(m);
    if (is_qname_object(u)) {
        const Multiname& n = qname_data(u.as_object()).name;
        if (!n.ns.is_multiple() && !n.ns.at(0).is_any()) uri = n.ns.at(0).uri().as_string();
    } else {
        auto s = PENNON_TRY(text_of(m, u));
        uri = s;
    }
    const Namespace ns = package_ns(m, uri);
    auto ps = PENNON_TRY(text_of(m, p));
    std::optional<AvmString> prefix;
    // An undefined or null prefix was still converted, but that text serves only the error; with a
    // URI present the prefix is left absent.
    if (p.is_nullish()) {
        if (uri.len() == 0) return fail(illegal_prefix(ps));
    } else {
        if (uri.len() == 0 && ps.len() != 0) return fail(illegal_prefix(ps));
        prefix = ps;
    }
    // A prefix that is no XML name is dropped, not refused: ("1a", "urn:a") gives a namespace
    // without a prefix. The length test leaves an empty prefix in place.
    if (ps.len() != 0 && !e4x::is_xml_name(to_text(ps))) prefix.reset();
    return namespace_object_from_ns_and_prefix(m.cx, ns, prefix);
}

// The default xml namespace in force ("" without one).
AvmString default_uri(Avm2& m) {
    // The XML state is made on first use, so its pointer is tested before the setting inside it.
    return m.xml && m.xml->default_namespace ? from_text(m, *m.xml->default_namespace) : empty(m);
}

// The first argument settles the namespace, the second the local name. A QName given as the second
// adds only its local name, unless the first is undefined.
Result<Object> qname_of_two(Avm2& m, Value n, Value local) {
    Namespace ns;
    if (n.is_undefined()) {
        // An undefined namespace leaves a QName as it is; a plain name goes to
        // the default xml namespace ("*" to any).
        if (is_qname_object(local)) return qname_object_from_name(m.cx, qname_data(local.as_object()).name);
        if (!local.is_undefined()) {
            auto s = PENNON_TRY(text_of(m, local));
            if (to_text(s) == u"*") return qname_object_from_name(m.cx, Multiname{});
        }
        ns = package_ns(m, default_uri(m));
    } else if (n.is_null()) {
        ns = Namespace::any();
    } else if (is_namespace_object(n)) {
        ns = namespace_data(n.as_object()).ns;
    } else if (is_qname_object(n)) {
        const Multiname& q = qname_data(n.as_object()).name;
        // A namespace taken from another QName is made for all API versions, while one made from
        // text below uses the root movie's version.
        if (q.ns.is_multiple()) ns = package_ns(m, empty(m), ApiVersion::AllVersions);
        else if (!q.ns.at(0).is_any()) ns = package_ns(m, q.ns.at(0).uri().as_string(), ApiVersion::AllVersions);
    } else {
        auto s = PENNON_TRY(text_of(m, n));
        ns = package_ns(m, s);
    }
    AvmString name = empty(m);
    if (is_qname_object(local)) {
        const Multiname& q = qname_data(local.as_object()).name;
        // Here "*" is stored as ordinary name text, unlike the empty Multiname returned above;
        // qn_local_name answers "*" for both.
        name = q.name ? q.name.as_string() : AvmString::new_ascii_static(m.cx.mc(), "*");
    } else if (!local.is_undefined()) {
        auto s = PENNON_TRY(text_of(m, local));
        name = s;
    }
    return qname_object_from_name(m.cx, Multiname::plain(ns, m.cx.strings.intern(name)));
}

Result<Value> namespace_ctor(Context& cx, Value, std::span<const Value> args) {
    auto o = PENNON_TRY(construct_namespace(*cx.machine, args));
    return Value::object(o);
}
Result<Value> qname_ctor(Context& cx, Value, std::span<const Value> args) {
    auto o = PENNON_TRY(construct_qname(*cx.machine, args));
    return Value::object(o);
}
// Calling QName on a single QName returns that same object; `new QName(q)` goes to construct_qname
// instead.
Result<Value> qname_call(Context& cx, Value cls, std::span<const Value> args) {
    if (args.size() == 1 && is_qname_object(args[0])) return args[0];
    return qname_ctor(cx, cls, args);
}

Error not_namespace() { return type_error(1034, {WStr::from_latin1("value"), WStr::from_latin1("Namespace")}); }

Result<Value> ns_prefix(Context&, Value self, std::span<const Value>) {
    if (!is_namespace_object(self)) return fail(not_namespace());
    const NamespaceObjectData& d = namespace_data(self.as_object());
    // Undefined tells a missing prefix from an empty one.
    if (!d.prefix) return Value::undefined();
    return Value::string(*d.prefix);
}
// Also bound as toString and valueOf, so all three give the URI text; the any namespace reads as
// "".
Result<Value> ns_uri(Context& cx, Value self, std::span<const Value>) {
    if (!is_namespace_object(self)) return fail(not_namespace());
    const Namespace ns = namespace_data(self.as_object()).ns;
    if (ns.is_any()) return Value::string(cx.strings.common().empty());
    return Value::string(ns.uri().as_string());
}

// The QName getters answer undefined for another receiver, where the Namespace getters raise 1034.
Result<Value> qn_local_name(Context& cx, Value self, std::span<const Value>) {
    if (!is_qname_object(self)) return Value::undefined();
    const Multiname& n = qname_data(self.as_object()).name;
    if (!n.name) return Value::string(AvmString::new_ascii_static(cx.mc(), "*"));
    return Value::string(n.name.as_string());
}
Result<Value> qn_uri(Context& cx, Value self, std::span<const Value>) {
    if (!is_qname_object(self)) return Value::undefined();
    const auto uri = qname_uri(cx, self.as_object());
    return uri ? Value::string(*uri) : Value::null();
}
Result<Value> qn_to_string(Context& cx, Value self, std::span<const Value>) {
    if (!is_qname_object(self)) return Value::undefined();
    return Value::string(qname_data(self.as_object()).name.as_uri(cx.mc()));
}
Result<Value> qn_value_of(Context&, Value self, std::span<const Value>) { return self; }
}  // namespace

Result<Object> construct_namespace(Avm2& m, std::span<const Value> args) {
    if (args.empty()) return namespace_object_from_ns_and_prefix(m.cx, package_ns(m, empty(m)), empty(m));
    if (args.size() == 1) return namespace_of_one(m, args[0]);
    return namespace_of_two(m, args[0], args[1]);
}

Result<Object> construct_qname(Avm2& m, std::span<const Value> args) {
    if (args.size() >= 2) return qname_of_two(m, args[0], args[1]);
    if (args.size() == 1 && is_qname_object(args[0]))
        return qname_object_from_name(m.cx, qname_data(args[0].as_object()).name);
    // No argument and undefined both leave the local name empty; null is converted to text like
    // other values.
    AvmString local = empty(m);
    if (args.size() == 1 && !args[0].is_undefined()) {
        auto s = PENNON_TRY(text_of(m, args[0]));
        local = s;
    }
    if (to_text(local) == u"*") return qname_object_from_name(m.cx, Multiname{});
    // Without a namespace the name is in the default xml namespace in force.
    return qname_object_from_name(m.cx, Multiname::plain(package_ns(m, default_uri(m)), m.cx.strings.intern(local)));
}

Result<e4x::Namespace> namespace_arg(Avm2& m, Value v) {
    const Value one[] = {v};
    auto o = PENNON_TRY(construct_namespace(m, one));
    const NamespaceObjectData& d = namespace_data(o);
    e4x::Namespace out;
    if (!d.ns.is_any()) out.uri = to_text(d.ns.uri().as_string());
    if (d.prefix) out.prefix = to_text(*d.prefix);
    return out;
}

// The way back from namespace_arg, which cannot fail: an unusable prefix is left out instead of
// raising 1098. With the URI "urn:a" the prefix "1a" is dropped; with an empty URI a given prefix
// is kept unchecked, and a missing one becomes "".
Object namespace_object_of(Avm2& m, const e4x::Namespace& ns) {
    const AvmString uri = from_text(m, ns.uri);
    std::optional<AvmString> prefix;
    if (!ns.prefix) {
        if (ns.uri.empty()) prefix = empty(m);
    } else if (ns.uri.empty() || e4x::is_xml_name(*ns.prefix)) {
        prefix = from_text(m, *ns.prefix);
    }
    return namespace_object_from_ns_and_prefix(m.cx, package_ns(m, uri), prefix);
}
}  // namespace pennon_core::avm2

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
const NativeCallHandler Namespace::call_handler = &namespace_ctor;
const NativeCallHandler Namespace::custom_constructor = &namespace_ctor;
const NativeCallHandler QName::call_handler = &qname_call;
const NativeCallHandler QName::custom_constructor = &qname_ctor;
const NativeMethod Namespace::get_prefix = &ns_prefix;
const NativeMethod Namespace::get_uri = &ns_uri;
const NativeMethod Namespace::AS3_toString = &ns_uri;
const NativeMethod Namespace::AS3_valueOf = &ns_uri;
const NativeMethod QName::get_localName = &qn_local_name;
const NativeMethod QName::get_uri = &qn_uri;
const NativeMethod QName::AS3_toString = &qn_to_string;
const NativeMethod QName::AS3_valueOf = &qn_value_of;
}  // namespace pennon_core::avm2::natives
