// The host functions this library binds: `trace`, and the natives of Object,
// Class, Function and Error that running code reaches first. Natives reach
// the machine through the context.
#include "core/avm2/run/natives.hpp"

#include <cmath>
#include <vector>

#include "core/avm2/allocators.hpp"
#include "core/avm2/array_object.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/date_object.hpp"
#include "core/avm2/globals/array.hpp"
#include "core/avm2/globals/math.hpp"
#include "core/avm2/globals/number.hpp"
#include "core/avm2/globals/object.hpp"
#include "core/avm2/globals/string.hpp"
#include "core/avm2/globals/toplevel.hpp"
#include "core/avm2/globals/vector.hpp"
#include "core/avm2/number_parse.hpp"
#include "core/avm2/run/byte_array_natives.hpp"
#include "core/avm2/run/byte_array_object_natives.hpp"
#include "core/avm2/run/date_natives.hpp"
#include "core/avm2/run/domain_natives.hpp"
#include "core/avm2/run/event_natives.hpp"
#include "core/avm2/run/natives_library.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/run/utils_natives.hpp"
#include "core/avm2/run/xml_natives.hpp"
#include "core/avm2/run/xml_notification.hpp"
#include "core/avm2/service_allocators.hpp"
#include "wstr/utf8.hpp"

namespace pennon_core::avm2 {

namespace {

Avm2& machine(Context& cx) { return *cx.machine; }

// Object's instance initialiser does nothing.
Result<Value> object_init(Context&, Value, std::span<const Value>) { return Value::undefined(); }

// Object(x): objects pass, anything else becomes a new object.
Result<Value> object_call(Context& cx, Value, std::span<const Value> args) {
    if (!args.empty() && args[0].is_object()) return args[0];
    return Value::object(new_object(cx, cx.object_class_object));
}

Result<Value> function_call(Context& cx, Value, std::span<const Value>) {
    // Function() and new Function() give an empty function.
    (void)cx;
    return fail(Error::make(ErrorClass::EvalError, 1066, {}));
}

Result<Value> error_call(Context& cx, Value self, std::span<const Value> args) {
    return construct_value(machine(cx), self, args);
}

std::optional<Object> prototype_of(Value self) {
    if (!self.is_object()) return std::nullopt;
    const Object o = self.as_object();
    if (o.kind == ObjectKind::ClassObject) return static_cast<const ClassObjectData*>(o.ptr.get())->prototype;
    if (o.kind == ObjectKind::FunctionObject) return static_cast<const FunctionObjectData*>(o.ptr.get())->prototype;
    return std::nullopt;
}

Result<Value> get_prototype(Context&, Value self, std::span<const Value>) {
    const auto p = prototype_of(self);
    return p ? Value::object(*p) : Value::null();
}

Result<Value> function_set_prototype(Context& cx, Value self, std::span<const Value> args) {
    if (!self.is_object() || self.as_object().kind != ObjectKind::FunctionObject) return Value::undefined();
    auto& w = static_cast<FunctionObjectData&>(self.as_object().ptr.write(cx.mc()));
    if (!args.empty() && args[0].is_object()) {
        w.prototype = args[0].as_object();
    } else {
        w.prototype.reset();
    }
    return Value::undefined();
}

Result<Value> function_length(Context&, Value self, std::span<const Value>) {
    if (!self.is_object() || self.as_object().kind != ObjectKind::FunctionObject) return Value::integer(0);
    const auto* f = static_cast<const FunctionObjectData*>(self.as_object().ptr.get());
    return Value::integer(static_cast<int32_t>(f->method->params.size()));
}

Result<Value> function_call_method(Context& cx, Value self, std::span<const Value> args) {
    const Value recv = args.empty() ? Value::null() : args[0];
    return call_value(machine(cx), self, recv, args.empty() ? args : args.subspan(1));
}

Result<Value> function_apply(Context& cx, Value self, std::span<const Value> args) {
    Avm2& m = machine(cx);
    const Value recv = args.empty() ? Value::null() : args[0];
    const Value list_value = args.size() > 1 ? args[1] : Value::undefined();
    std::vector<Value> list;
    if (!list_value.is_nullish()) {
        if (!list_value.is_object() || list_value.as_object().kind != ObjectKind::ArrayObject)
            return fail(type_error(1116, {}));
        const Object a = list_value.as_object();
        const uint64_t n = array_data(a).array.borrow()->length();
        // The arguments go on the value stack: a list longer than its free
        // room overflows it before anything is copied (a sparse array's
        // length may be 2^32 - 1).
        if (n > m.stack.capacity() - m.stack.length()) return fail(m.stack.value_stack_overflow());
        list.reserve(n);
        const Namespace pub = Namespace::make_public(cx.mc(), cx.strings.common().empty(), ApiVersion::AllVersions);
        for (uint32_t i = 0; i < n; ++i) {
            if (auto v = array_get_index_property(a, i)) {
                list.push_back(*v);
                continue;
            }
            // A hole reads through the prototype chain.
            const auto name = cx.strings.intern_wstr(WString::from_utf8(std::to_string(i)));
            auto v = get_property_value(m, list_value, Multiname::plain(pub, name));
            if (!v) return fail(std::move(v.error()));
            list.push_back(*v);
        }
    }
    return call_value(m, self, recv, list);
}

// Only debugger players, and players and movies after version 17, give
// scripts stack traces.
Result<Value> error_stack_trace(Context& cx, Value self, std::span<const Value>) {
    const bool available = cx.debugger_player || (cx.player_version > 17 && cx.swf_version > 17);
    if (!available || !self.is_object() || self.as_object().kind != ObjectKind::ErrorObject) return Value::null();
    auto text = to_string_full(machine(cx), self);
    if (!text) return fail(std::move(text.error()));
    WString out = WString::from_wstr(text->as_wstr());
    const auto& e = static_cast<const ErrorObjectData&>(*self.as_object().ptr);
    out.push_str(display_methods(cx.mc(), e.call_stack).as_wstr());
    return Value::string(AvmString::make(cx.mc(), std::move(out)));
}

Result<Value> error_message_text(Context& cx, Value, std::span<const Value> args) {
    const int32_t code = args.empty() || !args[0].is_numeric() ? 0 : static_cast<int32_t>(args[0].numeric());
    // The template as it stands: throwError fills its placeholders.
    std::string t = "Error #" + std::to_string(code);
    if (code >= 0)
        if (const auto raw = raw_error_message(static_cast<uint32_t>(code))) t += ": " + std::string(*raw);
    return Value::string(AvmString::make(cx.mc(), WString::from_utf8(t)));
}

// The primitive classes convert when called or constructed.
Result<Value> string_call(Context& cx, Value, std::span<const Value> args) {
    if (args.empty()) return Value::string(cx.strings.common().empty());
    auto s = to_string_full(machine(cx), args[0]);
    if (!s) return fail(std::move(s.error()));
    return Value::string(*s);
}

Result<Value> number_call(Context& cx, Value, std::span<const Value> args) {
    if (args.empty()) return Value::integer(0);
    auto n = to_number_full(machine(cx), args[0]);
    if (!n) return fail(std::move(n.error()));
    return Value::number(*n);
}

Result<Value> int_call(Context& cx, Value, std::span<const Value> args) {
    if (args.empty()) return Value::integer(0);
    auto n = to_number_full(machine(cx), args[0]);
    if (!n) return fail(std::move(n.error()));
    return Value::integer(f64_to_i32(*n));
}

Result<Value> uint_call(Context& cx, Value, std::span<const Value> args) {
    if (args.empty()) return Value::integer(0);
    auto n = to_number_full(machine(cx), args[0]);
    if (!n) return fail(std::move(n.error()));
    const uint32_t u = f64_to_u32(*n);
    return u < 0x8000'0000u ? Value::integer(static_cast<int32_t>(u)) : Value::number(u);
}

Result<Value> boolean_call(Context&, Value, std::span<const Value> args) {
    return Value::boolean(!args.empty() && coerce_to_boolean(args[0]));
}

Result<Value> string_length(Context&, Value self, std::span<const Value>) {
    if (!self.is_string()) return Value::integer(0);
    return Value::integer(static_cast<int32_t>(self.as_string().len()));
}

// A machine without a player has no display objects: a Sprite it constructs
// has no timeline children to construct (the player binds the real one).
Result<Value> construct_no_children(Context&, Value, std::span<const Value>) { return Value::undefined(); }

constexpr HostMethod kHosts[] = {
    {"flash.display::Sprite/private::constructChildren", &construct_no_children},
    {"String/get length", &string_length},
    {"Class/get prototype", &get_prototype},
    {"Function/get prototype", &get_prototype},
    {"Function/set prototype", &function_set_prototype},
    {"Function/get length", &function_length},
    {"Function/call", &function_call_method},
    {"Function/apply", &function_apply},
    {"Error/getStackTrace", &error_stack_trace},
    {"Error$/getErrorMessage", &error_message_text},
};

}  // namespace

const NativeTables& run_native_tables() {
    static const NativeTables tables = [] {
        std::vector<HostClass> classes(builtin_host_classes().begin(), builtin_host_classes().end());
        classes.push_back({builtin::class_index::Object, {nullptr, &object_call, nullptr}});
        classes.push_back({builtin::class_index::Function, {nullptr, &function_call, nullptr}});
        classes.push_back({builtin::class_index::Error, {nullptr, &error_call, nullptr}});
        classes.push_back({builtin::class_index::String, {nullptr, &string_call, &string_call}});
        classes.push_back({builtin::class_index::Number, {nullptr, &number_call, &number_call}});
        classes.push_back({builtin::class_index::int_, {nullptr, &int_call, &int_call}});
        classes.push_back({builtin::class_index::uint_, {nullptr, &uint_call, &uint_call}});
        classes.push_back({builtin::class_index::Boolean, {nullptr, &boolean_call, &boolean_call}});
        for (uint32_t v : {builtin::class_index::AS3_vec_Vector_int, builtin::class_index::AS3_vec_Vector_uint,
                           builtin::class_index::AS3_vec_Vector_double, builtin::class_index::AS3_vec_Vector_object})
            classes.push_back({v, {nullptr, globals::vector_call_handler(), nullptr}});
        classes.insert(classes.end(), xml_host_classes().begin(), xml_host_classes().end());
        classes.push_back({builtin::class_index::Date, {&date_allocator, date_call_handler(), nullptr}});
        classes.push_back({builtin::class_index::flash_utils_ByteArray, {&byte_array_allocator, nullptr, nullptr}});
        std::vector<HostMethod> hosts(std::begin(kHosts), std::end(kHosts));
        classes.push_back(
            {builtin::class_index::flash_system_ApplicationDomain, {&application_domain_allocator, nullptr, nullptr}});
        for (const auto extra :
             {date_host_methods(), byte_array_host_methods(), domain_host_methods(), byte_array_object_host_methods()})
            hosts.insert(hosts.end(), extra.begin(), extra.end());
        hosts.insert(hosts.end(), event_host_methods().begin(), event_host_methods().end());
        hosts.insert(hosts.end(), globals::math_host_methods().begin(), globals::math_host_methods().end());
        hosts.insert(hosts.end(), globals::array_host_methods().begin(), globals::array_host_methods().end());
        hosts.insert(hosts.end(), globals::vector_host_methods().begin(), globals::vector_host_methods().end());
        hosts.insert(hosts.end(), globals::toplevel_host_methods().begin(), globals::toplevel_host_methods().end());
        hosts.insert(hosts.end(), globals::object_host_methods().begin(), globals::object_host_methods().end());
        hosts.insert(hosts.end(), globals::number_host_methods().begin(), globals::number_host_methods().end());
        hosts.insert(hosts.end(), globals::string_host_methods().begin(), globals::string_host_methods().end());
        const auto more = library_host_methods();
        hosts.insert(hosts.end(), more.begin(), more.end());
        hosts.insert(hosts.end(), xml_host_methods().begin(), xml_host_methods().end());
        hosts.insert(hosts.end(), xml_notification_host_methods().begin(), xml_notification_host_methods().end());
        hosts.insert(hosts.end(), utils_host_methods().begin(), utils_host_methods().end());
        return make_native_tables(hosts, classes, builtin_fast_call_names());
    }();
    return tables;
}

NativeMethod object_initializer() noexcept { return &object_init; }

NativeMethod object_prototype_to_string() noexcept {
    return [](Context& cx, Value self, std::span<const Value>) -> Result<Value> {
        if (self.is_object() || self.is_nullish()) return globals::object_text(cx, self);
        const char* name = self.kind() == Value::Kind::Bool ? "[object Boolean]"
                           : self.is_string()               ? "[object String]"
                                                            : "[object Number]";
        return Value::string(AvmString::new_ascii_static(cx.mc(), name));
    };
}

NativeMethod object_prototype_value_of() noexcept {
    return [](Context&, Value self, std::span<const Value>) -> Result<Value> { return self; };
}

}  // namespace pennon_core::avm2
