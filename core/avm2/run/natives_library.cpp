// Host functions of String, Array and Vector methods. Each method is bound
// under both its public name (dynamic calls) and its AS3 name (typed calls).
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

Value count_value(uint64_t n) {
    return n < 0x8000'0000u ? Value::integer(static_cast<int32_t>(n)) : Value::number(static_cast<double>(n));
}

Value string_value(Context& cx, WString&& s) { return Value::string(AvmString::make(cx.mc(), std::move(s))); }
Value string_value(Context& cx, WStr s) { return Value::string(AvmString::make(cx.mc(), s)); }

// The integer an index argument stands for (NaN is 0, infinities stay).
Result<double> integer_arg(Context& cx, std::span<const Value> args, size_t i, double missing) {
    if (i >= args.size() || args[i].is_undefined()) return missing;
    auto d = to_number_full(machine(cx), args[i]);
    if (!d) return fail(std::move(d.error()));
    if (std::isnan(*d)) return 0.0;
    return std::trunc(*d);
}

// A start or end argument counted from the end when negative, clamped.
uint64_t relative_index(double d, uint64_t length) {
    if (d < 0) return d + static_cast<double>(length) < 0 ? 0 : static_cast<uint64_t>(d + static_cast<double>(length));
    return d > static_cast<double>(length) ? length : static_cast<uint64_t>(d);
}

// --- String ---

Result<AvmString> receiver_string(Context& cx, Value self) {
    if (self.is_string()) return self.as_string();
    return to_string_full(machine(cx), self);
}

#define RECEIVER_TEXT                                \
    auto recv = receiver_string(cx, self);           \
    if (!recv) return fail(std::move(recv.error())); \
    const WStr s = recv->as_wstr();

Result<AvmString> string_arg(Context& cx, std::span<const Value> args, size_t i) {
    return to_string_full(machine(cx), arg(args, i));
}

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

// --- Array ---

bool is_array(Value v) { return v.is_object() && v.as_object().kind == ObjectKind::ArrayObject; }

// The elements with their holes. A copy the memory admission refuses is
// #1000, the array unchanged; a long walk counts towards the time limit.
Result<std::vector<std::optional<Value>>> array_items(Context& cx, Object o) {
    const auto storage = array_data(o).array.borrow();
    const uint64_t length = storage->length();
    const uint64_t bytes = length * sizeof(std::optional<Value>);
    if (length > ArrayStorage::MAX_DENSE ||
        (bytes >= (uint64_t{1} << 20) &&
         !pennon_memory::alloc_admission::admits_weighed(bytes, pennon_memory::alloc_admission::Kind::Needed,
                                                         "the elements of an array")))
        return fail(Error::make(ErrorClass::Error, 1000, {}));
    std::vector<std::optional<Value>> out;
    try {
        out.reserve(length);
    } catch (const std::bad_alloc&) {
        return fail(Error::make(ErrorClass::Error, 1000, {}));
    }
    for (uint64_t i = 0; i < length; ++i) {
        out.push_back(storage->get(i));
        if (auto t = machine(cx).time_check(); !t) return fail(std::move(t.error()));
    }
    return out;
}

#define TRY_ITEMS(var, expr)                               \
    auto var##_r = (expr);                                 \
    if (!var##_r) return fail(std::move(var##_r.error())); \
    auto& var = *var##_r;

Result<std::vector<Value>> array_values(Context& cx, Object o) {
    TRY_ITEMS(items, array_items(cx, o))
    std::vector<Value> out;
    for (const auto& e : items) out.push_back(e.value_or(Value::undefined()));
    return out;
}

Result<WString> join_values(Context& cx, std::span<const Value> items, WStr sep) {
    WString out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out.push_str(sep);
        if (items[i].is_nullish()) continue;
        auto t = to_string_full(machine(cx), items[i]);
        if (!t) return fail(std::move(t.error()));
        if (static_cast<uint64_t>(out.len()) + t->len() + sep.len() > WStr::MAX_LEN)
            return fail(Error::make(ErrorClass::Error, 1000, {}));
        out.push_str(t->as_wstr());
    }
    return out;
}

Result<AvmString> separator(Context& cx, std::span<const Value> args) {
    if (args.empty() || args[0].is_undefined()) return AvmString::new_ascii_static(cx.mc(), ",");
    return to_string_full(machine(cx), args[0]);
}

Result<Value> index_of_in(Context& cx, std::span<const Value> items, std::span<const Value> args, bool last) {
    const Value needle = arg(args, 0);
    const double n = static_cast<double>(items.size());
    auto from = integer_arg(cx, args, 1, last ? 2147483647.0 : 0.0);
    if (!from) return fail(std::move(from.error()));
    double start = *from < 0 ? *from + n : *from;
    if (last) {
        for (double i = std::min(start, n - 1); i >= 0; --i)
            if (strict_eq(items[static_cast<size_t>(i)], needle)) return Value::integer(static_cast<int32_t>(i));
    } else {
        for (double i = std::max(start, 0.0); i < n; ++i)
            if (strict_eq(items[static_cast<size_t>(i)], needle)) return Value::integer(static_cast<int32_t>(i));
    }
    return Value::integer(-1);
}

#undef TRY_ITEMS

// --- Vector ---

bool is_vector(Value v) { return v.is_object() && v.as_object().kind == ObjectKind::VectorObject; }

Error fixed_error() { return Error::make(ErrorClass::RangeError, 1126, {}); }

// A new vector of the receiver's class around the storage.
Object vector_like(Context& cx, Object o, std::vector<Value> items) {
    const auto& d = vector_data(o);
    VectorStorage storage{std::move(items), d.vector.borrow()->value_type, false};
    const VectorObject v = VectorObject::make(cx.mc(), std::vector<Value>(d.slots), d.instance_class, d.proto, d.vtable,
                                              std::move(storage));
    return Object{ObjectKind::VectorObject, v};
}

std::vector<Value> vector_values(Object o) { return vector_data(o).vector.borrow()->storage; }

// The value an empty read of the element type gives.
Value vector_default(Context& cx, Object o) {
    const Class t = vector_data(o).vector.borrow()->value_type;
    const auto bt = t ? t->builtin_type : std::nullopt;
    if (bt == BuiltinType::Int || bt == BuiltinType::Uint) return Value::integer(0);
    if (bt == BuiltinType::Number) return Value::number(std::nan(""));
    (void)cx;
    return t ? Value::null() : Value::undefined();
}

// Coerces every value to the element type, then replaces the elements.
Result<void> vector_store(Context& cx, Object o, std::span<const Value> items) {
    const bool fixed = vector_data(o).vector.borrow()->is_fixed;
    vector_data_mut(cx.mc(), o).vector.borrow_mut()->is_fixed = false;
    vector_data_mut(cx.mc(), o).vector.borrow_mut()->storage.clear();
    Result<void> out;
    for (size_t i = 0; i < items.size() && out; ++i) out = vector_set_element(cx, o, i, items[i]);
    vector_data_mut(cx.mc(), o).vector.borrow_mut()->is_fixed = fixed;
    return out;
}

// Growth the allocator cannot serve is #1000 for the script, never an
// exception out of the machine.
template <NativeMethod F>
Result<Value> memory_guarded(Context& cx, Value self, std::span<const Value> args) {
    try {
        return F(cx, self, args);
    } catch (const std::bad_alloc&) {
        return fail(Error::make(ErrorClass::Error, 1000, {}));
    } catch (const std::length_error&) {
        return fail(Error::make(ErrorClass::Error, 1000, {}));
    }
}

// A resize to `length` elements: large growth asks memory admission first.
Result<void> admit_vector_length(Object o, uint32_t length) {
    const uint64_t now = vector_data(o).vector.borrow()->length();
    if (length <= now) return {};
    const uint64_t bytes = uint64_t{length} * sizeof(Value);
    if (bytes >= (uint64_t{1} << 20) && !pennon_memory::alloc_admission::admits_weighed(
                                            bytes, pennon_memory::alloc_admission::Kind::Needed, "a Vector's elements"))
        return fail(Error::make(ErrorClass::Error, 1000, {}));
    return {};
}

#define VECTOR_RECEIVER                                      \
    if (!is_vector(self)) return fail(type_error(1034, {})); \
    const Object o = self.as_object();

Result<Value> vector_init(Context& cx, Value self, std::span<const Value> args) {
    VECTOR_RECEIVER
    auto n = to_number_full(machine(cx), arg(args, 0));
    if (!n) return fail(std::move(n.error()));
    const uint32_t length = f64_to_u32(*n);
    if (length > (1u << 28)) return fail(Error::make(ErrorClass::Error, 1000, {}));
    if (auto r = admit_vector_length(o, length); !r) return fail(std::move(r.error()));
    const Class t = vector_data(o).vector.borrow()->value_type;
    const Value fill = t && t->builtin_type == BuiltinType::Number ? Value::integer(0) : vector_default(cx, o);
    auto storage = vector_data_mut(cx.mc(), o).vector.borrow_mut();
    storage->storage.assign(length, fill);
    storage->is_fixed = coerce_to_boolean(arg(args, 1));
    return Value::undefined();
}

Result<Value> vector_get_length(Context&, Value self, std::span<const Value>) {
    VECTOR_RECEIVER
    return count_value(vector_data(o).vector.borrow()->length());
}

Result<Value> vector_set_length(Context& cx, Value self, std::span<const Value> args) {
    VECTOR_RECEIVER
    auto n = to_number_full(machine(cx), arg(args, 0));
    if (!n) return fail(std::move(n.error()));
    if (vector_data(o).vector.borrow()->is_fixed) return fail(fixed_error());
    const uint32_t length = f64_to_u32(*n);
    if (length > (1u << 28)) return fail(Error::make(ErrorClass::Error, 1000, {}));
    if (auto r = admit_vector_length(o, length); !r) return fail(std::move(r.error()));
    Value fill = vector_default(cx, o);
    const Class t = vector_data(o).vector.borrow()->value_type;
    if (t && t->builtin_type == BuiltinType::Number) fill = Value::integer(0);
    vector_data_mut(cx.mc(), o).vector.borrow_mut()->storage.resize(length, fill);
    return Value::undefined();
}

Result<Value> vector_get_fixed(Context&, Value self, std::span<const Value>) {
    VECTOR_RECEIVER
    return Value::boolean(vector_data(o).vector.borrow()->is_fixed);
}

Result<Value> vector_set_fixed(Context& cx, Value self, std::span<const Value> args) {
    VECTOR_RECEIVER
    vector_data_mut(cx.mc(), o).vector.borrow_mut()->is_fixed = coerce_to_boolean(arg(args, 0));
    return Value::undefined();
}

Result<Value> vector_push(Context& cx, Value self, std::span<const Value> args) {
    VECTOR_RECEIVER
    if (vector_data(o).vector.borrow()->is_fixed) return fail(fixed_error());
    for (const Value& v : args) {
        // The length's borrow must end before the store borrows to change.
        const size_t at = vector_data(o).vector.borrow()->length();
        if (auto r = vector_set_element(cx, o, at, v); !r) return fail(std::move(r.error()));
    }
    return count_value(vector_data(o).vector.borrow()->length());
}

template <bool Front>
Result<Value> vector_take(Context& cx, Value self, std::span<const Value>) {
    VECTOR_RECEIVER
    if (vector_data(o).vector.borrow()->is_fixed) return fail(fixed_error());
    if (vector_data(o).vector.borrow()->storage.empty()) return vector_default(cx, o);
    auto storage = vector_data_mut(cx.mc(), o).vector.borrow_mut();
    Value v;
    if (Front) {
        v = storage->storage.front();
        storage->storage.erase(storage->storage.begin());
    } else {
        v = storage->storage.back();
        storage->storage.pop_back();
    }
    return v;
}

Result<Value> vector_unshift(Context& cx, Value self, std::span<const Value> args) {
    VECTOR_RECEIVER
    if (vector_data(o).vector.borrow()->is_fixed) return fail(fixed_error());
    std::vector<Value> items(args.begin(), args.end());
    const auto old = vector_values(o);
    items.insert(items.end(), old.begin(), old.end());
    if (auto r = vector_store(cx, o, items); !r) return fail(std::move(r.error()));
    return count_value(items.size());
}

template <bool Last>
Result<Value> vector_index_of(Context& cx, Value self, std::span<const Value> args) {
    VECTOR_RECEIVER
    const auto items = vector_values(o);
    // Numeric elements compare by value whichever form they are stored in.
    std::vector<Value> normal;
    for (const Value& v : items) normal.push_back(v.is_numeric() ? Value::number(v.numeric()) : v);
    Value needle = arg(args, 0);
    if (needle.is_numeric()) needle = Value::number(needle.numeric());
    const Value rest[] = {needle, arg(args, 1)};
    auto r = index_of_in(cx, normal, std::span<const Value>(rest, args.size() > 1 ? 2 : 1), Last);
    if (!r) return r;
    return Value::number(r->numeric());
}

Result<Value> vector_join(Context& cx, Value self, std::span<const Value> args) {
    VECTOR_RECEIVER
    auto sep = separator(cx, args);
    if (!sep) return fail(std::move(sep.error()));
    const auto items = vector_values(o);
    auto out = join_values(cx, items, sep->as_wstr());
    if (!out) return fail(std::move(out.error()));
    return string_value(cx, std::move(*out));
}

Result<Value> vector_to_string(Context& cx, Value self, std::span<const Value>) { return vector_join(cx, self, {}); }

Result<Value> vector_concat(Context& cx, Value self, std::span<const Value> args) {
    VECTOR_RECEIVER
    auto items = vector_values(o);
    for (const Value& v : args) {
        if (!is_vector(v)) return fail(type_error(1034, {}));
        const auto more = vector_values(v.as_object());
        items.insert(items.end(), more.begin(), more.end());
    }
    const Object out = vector_like(cx, o, {});
    if (auto r = vector_store(cx, out, items); !r) return fail(std::move(r.error()));
    return Value::object(out);
}

Result<Value> vector_reverse(Context& cx, Value self, std::span<const Value>) {
    VECTOR_RECEIVER
    auto storage = vector_data_mut(cx.mc(), o).vector.borrow_mut();
    std::reverse(storage->storage.begin(), storage->storage.end());
    return self;
}

Result<Value> vector_slice(Context& cx, Value self, std::span<const Value> args) {
    VECTOR_RECEIVER
    const auto items = vector_values(o);
    auto a = integer_arg(cx, args, 0, 0), b = integer_arg(cx, args, 1, 2147483647.0);
    if (!a) return fail(std::move(a.error()));
    if (!b) return fail(std::move(b.error()));
    const uint64_t start = relative_index(*a, items.size()), end = relative_index(*b, items.size());
    std::vector<Value> part;
    if (end > start) part.assign(items.begin() + start, items.begin() + end);
    return Value::object(vector_like(cx, o, std::move(part)));
}

Result<Value> vector_splice(Context& cx, Value self, std::span<const Value> args) {
    VECTOR_RECEIVER
    auto items = vector_values(o);
    auto a = integer_arg(cx, args, 0, 0), n = integer_arg(cx, args, 1, 4294967295.0);
    if (!a) return fail(std::move(a.error()));
    if (!n) return fail(std::move(n.error()));
    const uint64_t start = relative_index(*a, items.size());
    const uint64_t count = static_cast<uint64_t>(std::clamp(*n, 0.0, static_cast<double>(items.size() - start)));
    const size_t inserted = args.size() > 2 ? args.size() - 2 : 0;
    if (vector_data(o).vector.borrow()->is_fixed && inserted != count) return fail(fixed_error());
    std::vector<Value> removed(items.begin() + start, items.begin() + start + count);
    items.erase(items.begin() + start, items.begin() + start + count);
    if (inserted) items.insert(items.begin() + start, args.begin() + 2, args.end());
    if (auto r = vector_store(cx, o, items); !r) return fail(std::move(r.error()));
    return Value::object(vector_like(cx, o, std::move(removed)));
}

#undef VECTOR_RECEIVER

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

// Vector.<T>(value): an array or vector converted element by element.
Result<Value> vector_call(Context& cx, Value self, std::span<const Value> args) {
    const Value v = arg(args, 0);
    if (!self.is_object()) return fail(corrupt_error());
    std::vector<Value> items;
    if (is_array(v)) {
        auto values = array_values(cx, v.as_object());
        if (!values) return fail(std::move(values.error()));
        items = std::move(*values);
    } else if (is_vector(v)) {
        if (v.as_object().ptr->instance_class ==
            static_cast<const ClassObjectData*>(self.as_object().ptr.get())->i_class)
            return v;
        items = vector_values(v.as_object());
    } else {
        return fail(type_error(1034, {}));
    }
    auto made = construct_value(machine(cx), self, {});
    if (!made) return made;
    if (auto r = vector_store(cx, made->as_object(), items); !r) return fail(std::move(r.error()));
    return *made;
}

struct Binding {
    std::string_view name;
    NativeMethod host;
};

// Bound under the public name and the AS3 one.
constexpr Binding kStringMethods[] = {
    {"split", &string_split},
};

constexpr Binding kVectorMethods[] = {
    {"push", &memory_guarded<&vector_push>},
    {"pop", &memory_guarded<&vector_take<false>>},
    {"shift", &memory_guarded<&vector_take<true>>},
    {"unshift", &memory_guarded<&vector_unshift>},
    {"indexOf", &memory_guarded<&vector_index_of<false>>},
    {"lastIndexOf", &memory_guarded<&vector_index_of<true>>},
    {"join", &memory_guarded<&vector_join>},
    {"toString", &memory_guarded<&vector_to_string>},
    {"concat", &memory_guarded<&vector_concat>},
    {"reverse", &memory_guarded<&vector_reverse>},
    {"slice", &memory_guarded<&vector_slice>},
    {"splice", &memory_guarded<&vector_splice>},
    {"sort", &memory_guarded<&globals::vector_sort>},
};

constexpr std::string_view kAs3 = "http://adobe.com/AS3/2006/builtin::";
constexpr std::string_view kVectorClasses[] = {"__AS3__.vec::Vector$int", "__AS3__.vec::Vector$uint",
                                               "__AS3__.vec::Vector$double", "__AS3__.vec::Vector$object"};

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
    for (std::string_view cls : kVectorClasses) {
        const std::string c(cls);
        for (const Binding& b : kVectorMethods)
            entries.emplace_back(c + "/" + std::string(kAs3) + std::string(b.name), b.host);
        entries.emplace_back(c + "/private::init", &memory_guarded<&vector_init>);
        entries.emplace_back(c + "/get length", &vector_get_length);
        entries.emplace_back(c + "/set length", &memory_guarded<&vector_set_length>);
        entries.emplace_back(c + "/get fixed", &vector_get_fixed);
        entries.emplace_back(c + "/set fixed", &vector_set_fixed);
    }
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

NativeCallHandler vector_call_handler() noexcept { return &vector_call; }

}  // namespace pennon_core::avm2
