// Host functions of flash.system.ApplicationDomain: the current and parent
// domains, the domain memory and definition lookups by qualified name.
#include "core/avm2/run/domain_natives.hpp"

#include <string>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/native_args.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/service_allocators.hpp"
#include "core/avm2/vector_object.hpp"
#include "wstr/utf8.hpp"

namespace pennon_core::avm2 {

namespace {

// Unwraps the domain that `self` carries. Any value other than a DomainObject fails with TypeError
// 1034, so the natives that start with this call need no check of their own.
Result<Domain> receiver(Value self) {
    if (!self.is_object() || self.as_object().kind != ObjectKind::DomainObject) return fail(type_error(1034, {}));
    return payload_of<DomainPayload>(self.as_object()).domain;
}

}  // namespace

// Walks the machine's method stack from its newest entry down and stops at the first method whose
// unit lies outside the builtin domain. Entries without a method or without a unit are passed
// over.
Domain calling_domain(Context& cx) {
    if (cx.machine) {
        const auto methods = cx.machine->calls.methods();
        // The index is unsigned, so the test decrements it after comparing: a stack of 3 visits 2,
        // 1, 0 and an empty one visits nothing.
        for (size_t i = methods.size(); i-- > 0;)
            if (methods[i] && methods[i]->unit && methods[i]->unit->domain != cx.builtin_domain)
                return methods[i]->unit->domain;
    }
    // Reached without a machine, or when only builtin methods are running.
    return cx.builtin_domain;
}

namespace {

// Wraps a domain in a new script object. Each call makes another one, so two reads of the current
// domain give distinct objects that carry the same domain. The payload is filled directly; going
// through `init` would put a different domain in it.
Value domain_object(Context& cx, Domain d) {
    const ClassObject cls = cx.system_classes.get(SystemClass::flash_system_ApplicationDomain);
    const auto o = pennon_gc::Gc<PayloadObjectData<DomainPayload>>::make(cx.mc(), base_parts(cls), DomainPayload{d});
    return Value::object(Object{ObjectKind::DomainObject, o});
}

// Gives the object under construction its own domain, made by movie_domain from the chosen parent.
// A missing argument, null or a value of another kind is no error: the builtin domain then serves
// as the parent.
Result<Value> init(Context& cx, Value self, std::span<const Value> args) {
    if (!self.is_object() || self.as_object().kind != ObjectKind::DomainObject) return fail(type_error(1034, {}));
    Domain parent = cx.builtin_domain;
    if (const Value p = arg(args, 0); p.is_object() && p.as_object().kind == ObjectKind::DomainObject)
        parent = payload_of<DomainPayload>(p.as_object()).domain;
    const Domain d = movie_domain(cx.mc(), parent);
    static_cast<PayloadObjectData<DomainPayload>&>(self.as_object().ptr.write(cx.mc())).payload.domain = d;
    return Value::undefined();
}

Result<Value> current_domain(Context& cx, Value, std::span<const Value>) {
    return domain_object(cx, calling_domain(cx));
}

// A domain directly under the builtin one answers null, just like one without a parent, so a
// script climbing this way does not receive the builtin domain.
Result<Value> parent_domain(Context& cx, Value self, std::span<const Value>) {
    auto d = PENNON_TRY(receiver(self));
    const Domain p = d->parent;
    if (!p || p == cx.builtin_domain) return Value::null();
    return domain_object(cx, p);
}

// Null means that no memory is set for this domain; otherwise the script gets the stored ByteArray
// object itself.
Result<Value> get_domain_memory(Context&, Value self, std::span<const Value>) {
    auto d = PENNON_TRY(receiver(self));
    if (!d->memory) return Value::null();
    return Value::object(*d->memory);
}

// Null or undefined detaches the memory. Every check comes before the store, so a refused value
// leaves the earlier memory in place: another kind of object gives 1034, one shorter than
// kDomainMemoryMinimum 1504, and one too long for signed addresses 1506.
Result<Value> set_domain_memory(Context& cx, Value self, std::span<const Value> args) {
    auto d = PENNON_TRY(receiver(self));
    const Value v = arg(args, 0);
    if (v.is_null() || v.is_undefined()) {
        d.write(cx.mc()).memory.reset();
        return Value::undefined();
    }
    if (!v.is_object() || v.as_object().kind != ObjectKind::ByteArrayObject) return fail(type_error(1034, {}));
    const size_t length = byte_array_data(v.as_object()).storage.borrow()->length();
    if (length < kDomainMemoryMinimum) return fail(Error::make(ErrorClass::Error, 1504, {}));
    // Addresses are signed 32-bit values: a larger memory cannot be addressed.
    if (length > 0x7FFF'FFFFu) return fail(Error::make(ErrorClass::RangeError, 1506, {}));
    d.write(cx.mc()).memory = v.as_object();
    return Value::undefined();
}

// A missing, null or undefined name is a success with an empty optional, because the callers
// differ: get_definition turns it into an error, has_definition into false. An error from the
// string conversion is passed on, and text that UTF-8 cannot express is replaced rather than
// refused.
Result<std::optional<std::string>> name_arg(Context& cx, std::span<const Value> args) {
    const Value v = arg(args, 0);
    if (v.is_null() || v.is_undefined()) return std::optional<std::string>();
    auto s = PENNON_TRY(to_string_full(*cx.machine, v));
    return std::optional<std::string>(pennon_wstr::WStrToUtf8(s.as_wstr()).to_utf8_lossy().into_string());
}

// `uri` is empty for a name without a package.
struct SplitName {
    std::string uri, local;
};

// "a.b::C" or "a.b.C" into the package and the local name; a type
// parameter ("Vector.<a.b.C>") stays in the local name.
SplitName split_qualified(const std::string& name) {
    // Separators are searched only in front of ".<", so those inside the type parameter do not
    // count. In "__AS3__.vec::Vector.<a.b.C>" the "::" is found at 11, giving "__AS3__.vec" and
    // "Vector.<a.b.C>". Positions in `head` hold for `name` too, since one is a prefix of the
    // other.
    const size_t open = name.find(".<");
    const std::string head = name.substr(0, open);
    // "::" must be tried before the dot: split at its last dot, "a.b::C" would come apart as "a"
    // and "b::C".
    if (const size_t c = head.rfind("::"); c != std::string::npos) return {name.substr(0, c), name.substr(c + 2)};
    const size_t dot = head.rfind('.');
    if (dot == std::string::npos) return {"", name};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

// The type inside one "Vector.<T>" wrapper, when the name is one.
std::optional<std::string> vector_parameter(const std::string& name) {
    const SplitName s = split_qualified(name);
    const std::string_view local = s.local;
    // Both tests together guarantee at least the 9 characters that the subtraction below takes
    // off.
    if (!local.starts_with("Vector.<") || !local.ends_with(">")) return std::nullopt;
    // A bare "Vector.<T>" is accepted as well as one in the vector package. In any other package
    // the name is looked up as it stands.
    if (!s.uri.empty() && s.uri != "__AS3__.vec") return std::nullopt;
    // Drops the 8 characters of "Vector.<" and the closing ">": "Vector.<int>" has 12 characters,
    // so 3 remain, "int". One layer goes per call, so "Vector.<Vector.<int>>" gives
    // "Vector.<int>".
    return std::string(local.substr(8, local.size() - 9));
}

// Seen as the root movie sees names: a movie's own definitions carry its
// version, which a lookup of every version would not reach.
Multiname multiname_of(Context& cx, const SplitName& s) {
    const Namespace ns =
        Namespace::make_public(cx.mc(), cx.strings.intern_wstr(WString::from_utf8(s.uri).as_wstr()), cx.root_version);
    return Multiname::plain(ns, cx.strings.intern_wstr(WString::from_utf8(s.local).as_wstr()));
}

Error not_defined(Context& cx, const std::string& name) {
    const WString w = WString::from_utf8(name);
    return Error::make(ErrorClass::ReferenceError, 1065, {w.as_wstr()});
}

// The class or global of a qualified name, "Vector.<T>" giving the
// specialised class.
Result<Value> defined_value(Context& cx, Domain d, const std::string& name) {
    Avm2& m = *cx.machine;
    if (auto param = vector_parameter(name)) {
        // This name has no ".<", so the recursive call takes the plain lookup below and ends
        // there.
        auto base = PENNON_TRY(defined_value(cx, d, "__AS3__.vec::Vector"));
        // Stays empty for "*", the vector without an element type.
        Class param_class;
        if (*param != "*") {
            // A parameter that is not found fails under its own name; one that is found but is no
            // class fails under the whole vector name. Nested vectors are resolved here from the
            // inside out.
            auto p = PENNON_TRY(defined_value(cx, d, *param));
            if (!p.is_object() || p.as_object().kind != ObjectKind::ClassObject) return fail(not_defined(cx, name));
            param_class = static_cast<const ClassObjectData*>(p.as_object().ptr.get())->i_class;
        }
        const auto g = ClassObject::from_ptr(static_cast<const ClassObjectData*>(base.as_object().ptr.get()));
        auto c = PENNON_TRY(vector_application(m, g, param_class));
        return Value::object(as_object(c));
    }
    const Multiname mn = multiname_of(cx, split_qualified(name));
    const auto def = domain_get_defining_script(d, mn);
    if (!def) return fail(not_defined(cx, name));
    // The script has to be initialised before its global is read, since its initialiser is what
    // gives the definition its value. An error thrown there reaches the caller.
    PENNON_TRY_VOID(ensure_script_initialized(m, def->second));
    return get_property_value(m, Value::object(def->second->global), mn);
}

}  // namespace

Result<Value> defined_value_by_name(Context& cx, Domain d, WStr name) {
    return defined_value(cx, d, pennon_wstr::WStrToUtf8(name).to_utf8_lossy().into_string());
}

namespace {

// Unlike has_definition, this may run the defining script's initialiser and create a specialised
// vector class.
Result<Value> get_definition(Context& cx, Value self, std::span<const Value> args) {
    auto d = PENNON_TRY(receiver(self));
    auto name = PENNON_TRY(name_arg(cx, args));
    if (!name) return fail(Error::make(ErrorClass::TypeError, 2007, {WStr::from_latin1("definitionName")}));
    return defined_value(cx, d, *name);
}

// Only searches for a defining script: no script is initialised and no vector class is made. For a
// vector the innermost parameter decides, so "Vector.<Vector.<int>>" asks for "int".
Result<Value> has_definition(Context& cx, Value self, std::span<const Value> args) {
    auto d = PENNON_TRY(receiver(self));
    auto name = PENNON_TRY(name_arg(cx, args));
    if (!name) return Value::boolean(false);
    std::string inner = *name;
    while (auto p = vector_parameter(inner)) inner = *p;
    return Value::boolean(domain_get_defining_script(d, multiname_of(cx, split_qualified(inner))).has_value());
}

// Lists the domain's own table as a Vector of String, without its parents' definitions. The order
// is that of the map, and a local name defined in two listed namespaces appears once for each.
Result<Value> qualified_definition_names(Context& cx, Value self, std::span<const Value>) {
    auto d = PENNON_TRY(receiver(self));
    std::vector<Value> names;
    for (const auto& [local, bucket] : d->definitions.map)
        for (const auto& [ns, script] : bucket) {
            if (ns.is_any() || ns.kind() == Namespace::Kind::Private) continue;
            const QName q{ns, local};
            names.push_back(Value::string(q.to_qualified_name(cx.mc())));
        }
    const auto vector = cx.system_classes.get(SystemClass::Vector);
    auto cls = PENNON_TRY(vector_application(*cx.machine, vector, cx.class_defs.string));
    VectorStorage storage{std::move(names), cx.class_defs.string, false};
    return Value::object(vector_from_storage(cx, cls, std::move(storage)));
}

#define AD "flash.system::ApplicationDomain"
#undef AD

}  // namespace
}  // namespace pennon_core::avm2

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
// The full qualification is needed: in the initialiser a plain `init` would find the member being
// defined, not the function above.
const NativeMethod flash_system_ApplicationDomain::init = &pennon_core::avm2::init;
const NativeMethod flash_system_ApplicationDomain::current = &current_domain;
const NativeMethod flash_system_ApplicationDomain::parent = &parent_domain;
const NativeMethod flash_system_ApplicationDomain::memory = &get_domain_memory;
const NativeMethod flash_system_ApplicationDomain::set_domainMemory = &set_domain_memory;
const NativeMethod flash_system_ApplicationDomain::getDefinition = &get_definition;
const NativeMethod flash_system_ApplicationDomain::hasDefinition = &has_definition;
const NativeMethod flash_system_ApplicationDomain::definitionNames = &qualified_definition_names;
}  // namespace pennon_core::avm2::natives
