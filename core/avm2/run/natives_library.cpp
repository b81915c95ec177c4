// Host functions of String's split and toString, Boolean's methods and
// Dictionary's initialiser. String methods are bound under both their public
// name (dynamic calls) and their AS3 name (typed calls).
#include "core/avm2/run/natives_library.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <vector>

#include "core/avm2/array_object.hpp"
#include "core/avm2/coerce.hpp"
#include "core/avm2/dictionary_object.hpp"
#include "core/avm2/globals/array_sort.hpp"
#include "core/avm2/globals/string.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/vector_object.hpp"
#include "memory/alloc_admission.hpp"
#include "wstr/ops.hpp"
#include "wstr/utils.hpp"

namespace pennon_core::avm2 {

namespace {

Avm2& machine(Context& cx) { return *cx.machine; }

Value arg(std::span<const Value> args, size_t i) { return i < args.size() ? args[i] : Value::undefined(); }

Value string_value(Context& cx, WStr s) { return Value::string(AvmString::make(cx.mc(), s)); }

// --- String ---

Result<AvmString> receiver_string(Context& cx, Value self) {
    if (self.is_string()) return self.as_string();
    return to_string_full(machine(cx), self);
}

#define RECEIVER_TEXT                                \
    auto recv = receiver_string(cx, self);           \
    if (!recv) return fail(std::move(recv.error())); \
    const WStr s = recv->as_wstr();

Result<Value> string_split(Context& cx, Value self, std::span<const Value> args) {
    RECEIVER_TEXT
    uint64_t limit = 0xFFFF'FFFFu;
    if (args.size() > 1 && !args[1].is_undefined()) {
        auto l = to_number_full(machine(cx), args[1]);
        if (!l) return fail(std::move(l.error()));
        limit = f64_to_u32(*l);
    }
    std::vector<Value> parts;
    if (args.empty() || args[0].is_undefined()) {
        if (limit > 0) parts.push_back(Value::string(*recv));
        return Value::object(new_array(machine(cx), std::move(parts)));
    }
    if (args[0].is_object() && args[0].as_object().kind == ObjectKind::RegExpObject)
        return fail(Error::host("String.split by a regular expression is not built yet"));
    auto delim_s = to_string_full(machine(cx), args[0]);
    if (!delim_s) return fail(std::move(delim_s.error()));
    const WStr delim = delim_s->as_wstr();
    if (delim.is_empty()) {
        for (uint32_t i = 0; i < s.len() && parts.size() < limit; ++i)
            parts.push_back(string_value(cx, s.slice(i, i + 1)));
        return Value::object(new_array(machine(cx), std::move(parts)));
    }
    uint32_t at = 0;
    while (parts.size() < limit) {
        const auto next = globals::find_from(s, delim, at);
        if (!next) {
            parts.push_back(string_value(cx, s.slice(at, s.len())));
            break;
        }
        parts.push_back(string_value(cx, s.slice(at, *next)));
        at = *next + delim.len();
    }
    return Value::object(new_array(machine(cx), std::move(parts)));
}

Result<Value> string_to_string(Context& cx, Value self, std::span<const Value>) {
    if (self.is_string()) return self;
    if (self.is_object() && self.as_object().ptr->instance_class == cx.class_defs.string->c_class())
        return Value::string(cx.strings.common().empty());
    return fail(type_error(1004, {WStr::from_latin1("String.prototype.toString")}));
}

#undef RECEIVER_TEXT

// --- Boolean, Dictionary ---

Result<Value> boolean_to_string(Context& cx, Value self, std::span<const Value>) {
    const bool b = self.kind() == Value::Kind::Bool && coerce_to_boolean(self);
    return Value::string(AvmString::new_ascii_static(cx.mc(), b ? "true" : "false"));
}

Result<Value> boolean_value_of(Context&, Value self, std::span<const Value>) {
    return Value::boolean(self.kind() == Value::Kind::Bool && coerce_to_boolean(self));
}

Result<Value> dictionary_init(Context& cx, Value self, std::span<const Value> args) {
    if (self.is_object() && self.as_object().kind == ObjectKind::DictionaryObject)
        dictionary_set_weak_keys(cx.mc(), self.as_object(), coerce_to_boolean(arg(args, 0)));
    return Value::undefined();
}

constexpr std::string_view kAs3 = "http://adobe.com/AS3/2006/builtin::";

struct Binding {
    std::string_view name;
    NativeMethod host;
};

// Bound under the public name and the AS3 one.
constexpr Binding kStringMethods[] = {
    {"split", &string_split},
};

std::vector<HostMethod> make_hosts() {
    // The names outlive the table: they are kept in one static list.
    static std::vector<std::string> names;
    std::vector<std::pair<std::string, NativeMethod>> entries;
    for (const Binding& b : kStringMethods) {
        entries.emplace_back("String/" + std::string(b.name), b.host);
        entries.emplace_back("String/" + std::string(kAs3) + std::string(b.name), b.host);
    }
    entries.emplace_back("String/toString", &string_to_string);
    entries.emplace_back("String/valueOf", &string_to_string);
    entries.emplace_back("Boolean/toString", &boolean_to_string);
    entries.emplace_back("Boolean/valueOf", &boolean_value_of);
    entries.emplace_back("flash.utils::Dictionary/private::init", &dictionary_init);
    names.reserve(entries.size());
    std::vector<HostMethod> out;
    for (auto& [name, host] : entries) {
        names.push_back(std::move(name));
        out.push_back({names.back(), host});
    }
    return out;
}

}  // namespace

std::span<const HostMethod> library_host_methods() {
    static const std::vector<HostMethod> hosts = make_hosts();
    return hosts;
}

}  // namespace pennon_core::avm2
