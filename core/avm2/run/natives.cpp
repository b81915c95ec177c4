// The host functions this library binds: `trace`, and the natives of Object,
// Class, Function and Error that running code reaches first. Natives reach
// the machine through the context.
#include "core/avm2/run/natives.hpp"

#include <cmath>
#include <vector>

#include "core/avm2/allocators.hpp"
#include "core/avm2/array_object.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/builtin_natives.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/date_object.hpp"
#include "core/avm2/globals/array.hpp"
#include "core/avm2/globals/describe_type.hpp"
#include "core/avm2/globals/error.hpp"
#include "core/avm2/globals/function.hpp"
#include "core/avm2/globals/json.hpp"
#include "core/avm2/globals/math.hpp"
#include "core/avm2/globals/multi_byte_escape.hpp"
#include "core/avm2/globals/number.hpp"
#include "core/avm2/globals/object.hpp"
#include "core/avm2/globals/reg_exp.hpp"
#include "core/avm2/globals/string.hpp"
#include "core/avm2/globals/string_pattern.hpp"
#include "core/avm2/globals/toplevel.hpp"
#include "core/avm2/globals/vector.hpp"
#include "core/avm2/number_parse.hpp"
#include "core/avm2/run/byte_array_natives.hpp"
#include "core/avm2/run/byte_array_object_natives.hpp"
#include "core/avm2/run/date_natives.hpp"
#include "core/avm2/run/domain_natives.hpp"
#include "core/avm2/run/event_natives.hpp"
#include "core/avm2/run/native_args.hpp"
#include "core/avm2/run/natives_library.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/run/proxy_ops.hpp"
#include "core/avm2/run/utils_natives.hpp"
#include "core/avm2/run/xml_natives.hpp"
#include "core/avm2/run/xml_notification.hpp"
#include "core/avm2/service_allocators.hpp"
#include "wstr/utf8.hpp"

namespace pennon_core::avm2 {

namespace {

// Object's instance initialiser does nothing.
Result<Value> object_init(Context&, Value, std::span<const Value>) { return Value::undefined(); }

// Object(x) and new Object(x): x itself unless undefined or null (a
// primitive stays a primitive), else a new object.
Result<Value> object_call(Context& cx, Value, std::span<const Value> args) {
    if (!args.empty() && !args[0].is_nullish()) return args[0];
    return Value::object(new_object(cx, cx.object_class_object));
}

// The primitive classes convert when called or constructed.
Result<Value> string_call(Context& cx, Value, std::span<const Value> args) {
    if (args.empty()) return Value::string(cx.strings.common().empty());
    auto s = to_string_full(machine(cx), args[0]);
    if (!s) return fail(std::move(s.error()));
    return Value::string(*s);
}

Result<Value> number_call(Context& cx, Value, std::span<const Value> args) {
    if (args.empty()) return Value::number(0);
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

Result<Value> math_call(Context&, Value, std::span<const Value>) {
    return fail(Error::make(ErrorClass::TypeError, 1075, {}));
}

Result<Value> string_length(Context&, Value self, std::span<const Value>) {
    if (!self.is_string()) return Value::integer(0);
    return Value::integer(static_cast<int32_t>(self.as_string().len()));
}

// A machine without a player has no display objects: a Sprite it constructs
// has no timeline children to construct (the player binds the real one).
Result<Value> construct_no_children(Context&, Value, std::span<const Value>) { return Value::undefined(); }

constexpr HostMethod kNativesHosts[] = {
    {"String/get length", &string_length},
};

// What the player binds, for a machine without one.
constexpr HostMethod kStandIns[] = {
    {"flash.display::Sprite/private::constructChildren", &construct_no_children},
};

}  // namespace

const NativeTables& machine_native_tables() {
    static const NativeTables tables = [] {
        std::vector<HostClass> classes(builtin_host_classes().begin(), builtin_host_classes().end());
        classes.push_back({builtin::class_index::Object, {nullptr, &object_call, &object_call}});
        classes.push_back({builtin::class_index::Function,
                           {nullptr, globals::function_call_handler(), globals::function_call_handler()}});
        // Called, these construct.
        for (uint32_t c :
             {builtin::class_index::Error, builtin::class_index::Array, builtin::class_index::ArgumentError,
              builtin::class_index::DefinitionError, builtin::class_index::EvalError, builtin::class_index::TypeError,
              builtin::class_index::RangeError, builtin::class_index::ReferenceError,
              builtin::class_index::SecurityError, builtin::class_index::SyntaxError,
              builtin::class_index::UninitializedError, builtin::class_index::URIError,
              builtin::class_index::VerifyError})
            classes.push_back({c, {nullptr, globals::error_call_handler(), nullptr}});
        classes.push_back({builtin::class_index::String, {nullptr, &string_call, &string_call}});
        classes.push_back({builtin::class_index::Number, {nullptr, &number_call, &number_call}});
        classes.push_back({builtin::class_index::int_, {nullptr, &int_call, &int_call}});
        classes.push_back({builtin::class_index::uint_, {nullptr, &uint_call, &uint_call}});
        classes.push_back({builtin::class_index::Boolean, {nullptr, &boolean_call, &boolean_call}});
        classes.push_back({builtin::class_index::Math, {nullptr, &math_call, nullptr}});
        for (uint32_t v : {builtin::class_index::AS3_vec_Vector_int, builtin::class_index::AS3_vec_Vector_uint,
                           builtin::class_index::AS3_vec_Vector_double, builtin::class_index::AS3_vec_Vector_object})
            classes.push_back({v, {nullptr, globals::vector_call_handler(), nullptr}});
        classes.insert(classes.end(), xml_host_classes().begin(), xml_host_classes().end());
        classes.push_back({builtin::class_index::Date, {&date_allocator, date_call_handler(), nullptr}});
        classes.push_back(
            {builtin::class_index::RegExp, {&reg_exp_allocator, globals::reg_exp_call_handler(), nullptr}});
        classes.push_back({builtin::class_index::flash_utils_ByteArray, {&byte_array_allocator, nullptr, nullptr}});
        std::vector<HostMethod> hosts(std::begin(kNativesHosts), std::end(kNativesHosts));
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
        hosts.insert(hosts.end(), globals::function_host_methods().begin(), globals::function_host_methods().end());
        hosts.insert(hosts.end(), globals::error_host_methods().begin(), globals::error_host_methods().end());
        hosts.insert(hosts.end(), globals::number_host_methods().begin(), globals::number_host_methods().end());
        hosts.insert(hosts.end(), globals::string_host_methods().begin(), globals::string_host_methods().end());
        for (const auto more :
             {globals::string_pattern_host_methods(), globals::reg_exp_host_methods(), globals::json_host_methods(),
              globals::describe_type_host_methods(), globals::multi_byte_escape_host_methods()})
            hosts.insert(hosts.end(), more.begin(), more.end());
        const auto more = library_host_methods();
        hosts.insert(hosts.end(), more.begin(), more.end());
        hosts.insert(hosts.end(), xml_host_methods().begin(), xml_host_methods().end());
        hosts.insert(hosts.end(), xml_notification_host_methods().begin(), xml_notification_host_methods().end());
        hosts.insert(hosts.end(), utils_host_methods().begin(), utils_host_methods().end());
        hosts.insert(hosts.end(), proxy_host_methods().begin(), proxy_host_methods().end());
        return make_native_tables(hosts, classes, builtin_fast_call_names());
    }();
    return tables;
}

const NativeTables& run_native_tables() {
    static const NativeTables tables = [] {
        NativeTables t = machine_native_tables();
        for (const HostMethod& h : kStandIns) t.methods[*builtin::native_method_index(h.name)].host = h.host;
        return t;
    }();
    return tables;
}

NativeMethod object_initializer() noexcept { return &object_init; }

}  // namespace pennon_core::avm2
