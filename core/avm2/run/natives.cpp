// The machine's native tables: the natives of every class this library
// implements, bound by their generated declarations, and the class entries
// (allocators, call handlers) of the top-level classes. Natives reach the
// machine through the context.
#include "core/avm2/run/natives.hpp"

#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "base/panic.hpp"
#include "core/avm2/allocators.hpp"
#include "core/avm2/array_object.hpp"
#include "core/avm2/builtin_bindings.hpp"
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
#include "core/avm2/globals/vector.hpp"
#include "core/avm2/native_binding.hpp"
#include "core/avm2/number_parse.hpp"
#include "core/avm2/run/byte_array_natives.hpp"
#include "core/avm2/run/date_natives.hpp"
#include "core/avm2/run/domain_natives.hpp"
#include "core/avm2/run/native_args.hpp"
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
    // The emptiness test comes first because args[0] may not be read from an empty span.
    // `Object(5)` gives back 5, while `Object()` and `Object(null)` both reach the allocation
    // below.
    if (!args.empty() && !args[0].is_nullish()) return args[0];
    return Value::object(new_object(cx, cx.object_class_object));
}

// The primitive classes convert when called or constructed.
Result<Value> string_call(Context& cx, Value, std::span<const Value> args) {
    // Leaving the argument out is not the same as passing undefined: `String()` is "", but
    // `String(undefined)` goes through the conversion and gives "undefined".
    if (args.empty()) return Value::string(cx.strings.common().empty());
    auto s = PENNON_TRY(to_string_full(machine(cx), args[0]));
    return Value::string(s);
}

Result<Value> number_call(Context& cx, Value, std::span<const Value> args) {
    // As with String, only a missing argument takes this shortcut: `Number()` is 0, while
    // `Number(undefined)` is converted and gives NaN.
    if (args.empty()) return Value::number(0);
    auto n = PENNON_TRY(to_number_full(machine(cx), args[0]));
    return Value::number(n);
}

Result<Value> int_call(Context& cx, Value, std::span<const Value> args) {
    if (args.empty()) return Value::integer(0);
    // The value becomes a double first, by the same conversion as Number, and is narrowed
    // afterwards. An error raised by that conversion is passed on and nothing is narrowed.
    auto n = PENNON_TRY(to_number_full(machine(cx), args[0]));
    return Value::integer(f64_to_i32(n));
}

Result<Value> uint_call(Context& cx, Value, std::span<const Value> args) {
    if (args.empty()) return Value::integer(0);
    auto n = PENNON_TRY(to_number_full(machine(cx), args[0]));
    const uint32_t u = f64_to_u32(n);
    // An integer Value holds a signed 32-bit number, so the upper half of the unsigned range has
    // to be carried as a Number. 2147483647 is still stored as an integer; 3000000000 is not below
    // 2147483648 and becomes a Number, where the cast would have made it negative.
    return u < 0x8000'0000u ? Value::integer(static_cast<int32_t>(u)) : Value::number(u);
}

Result<Value> boolean_call(Context&, Value, std::span<const Value> args) {
    // A missing argument counts as false. The coercion returns a plain bool, so unlike the other
    // primitive classes this one has no error to pass on and does not need the machine.
    return Value::boolean(!args.empty() && coerce_to_boolean(args[0]));
}

// Calling Math as a function fails with TypeError 1075 whatever the arguments are.
Result<Value> math_call(Context&, Value, std::span<const Value>) {
    return fail(Error::make(ErrorClass::TypeError, 1075, {}));
}

Result<Value> string_length(Context&, Value self, std::span<const Value>) {
    // A receiver that is not a string has length 0 and raises nothing; this test must stay ahead
    // of as_string.
    if (!self.is_string()) return Value::integer(0);
    return Value::integer(static_cast<int32_t>(self.as_string().len()));
}

// A machine without a player has no display objects: a Sprite it constructs
// has no timeline children to construct (the player binds the real one).
Result<Value> construct_no_children(Context&, Value, std::span<const Value>) { return Value::undefined(); }
// The classes and script functions whose natives the machine implements.
constexpr ClassBindings kMachineNatives[] = {
    natives::AS3_vec_Vector_double::kBindings,
    natives::AS3_vec_Vector_int::kBindings,
    natives::AS3_vec_Vector_object::kBindings,
    natives::AS3_vec_Vector_uint::kBindings,
    natives::Array::kBindings,
    natives::Boolean::kBindings,
    natives::Class::kBindings,
    natives::Date::kBindings,
    natives::Error::kBindings,
    natives::Function::kBindings,
    natives::JSON::kBindings,
    natives::Math::kBindings,
    natives::Namespace::kBindings,
    natives::Number::kBindings,
    natives::Object::kBindings,
    natives::QName::kBindings,
    natives::RegExp::kBindings,
    natives::String::kBindings,
    natives::XML::kBindings,
    natives::XMLList::kBindings,
    natives::avmplus_describeTypeJSON::kBindings,
    natives::decodeURI::kBindings,
    natives::decodeURIComponent::kBindings,
    natives::encodeURI::kBindings,
    natives::encodeURIComponent::kBindings,
    natives::escape::kBindings,
    natives::flash_events_Event::kBindings,
    natives::flash_events_EventDispatcher::kBindings,
    natives::flash_net_getClassByAlias::kBindings,
    natives::flash_net_registerClassAlias::kBindings,
    natives::flash_system_ApplicationDomain::kBindings,
    natives::flash_utils_ByteArray::kBindings,
    natives::flash_utils_Dictionary::kBindings,
    natives::flash_utils_Proxy::kBindings,
    natives::flash_utils_escapeMultiByte::kBindings,
    natives::flash_utils_getDefinitionByName::kBindings,
    natives::flash_utils_getQualifiedClassName::kBindings,
    natives::flash_utils_getQualifiedSuperclassName::kBindings,
    natives::flash_utils_unescapeMultiByte::kBindings,
    natives::int_::kBindings,
    natives::isFinite::kBindings,
    natives::isNaN::kBindings,
    natives::isXMLName::kBindings,
    natives::parseFloat::kBindings,
    natives::parseInt::kBindings,
    natives::trace::kBindings,
    natives::uint_::kBindings,
    natives::unescape::kBindings,
};

// What the player binds, for a machine without one.
constexpr NativeMethod kConstructNoChildren = &construct_no_children;
// The method's index is looked up in Sprite's generated table, so it follows the library when its
// numbering changes. A binding holds the address of a method pointer, not the pointer itself,
// which is why kConstructNoChildren is a named constant that outlives the table.
constexpr NativeBinding kStandIns[] = {
    {method_index_of(natives::flash_display_Sprite::kBindings, &natives::flash_display_Sprite::constructChildren),
     &kConstructNoChildren},
};

}  // namespace

// Built on the first call and shared from then on; the language makes that first initialisation
// run once even with several threads, and the returned reference stays valid while the program
// runs.
const NativeTables& machine_native_tables() {
    static const NativeTables tables = [] {
        // t is a copy, so what is bound below does not reach the tables it started from.
        NativeTables t = builtin_native_tables();
        // A fault of the build: stop at start-up with every problem named.
        if (auto hooks = bind_class_hooks(t, natives::kMachineClassHooks); !hooks)
            pennon::panic("the machine's class hooks do not match the builtin library:\n" + hooks.error().text());
        // The hooks above are the allocators and call handlers of classes; this step adds the
        // native methods of the classes listed in kMachineNatives. A class missing from that list
        // gets no methods bound here, even if their functions exist.
        if (auto bound = bind_natives(t, kMachineNatives); !bound)
            pennon::panic("the machine's natives do not match the builtin library:\n" + bound.error().text());
        return t;
    }();
    return tables;
}

const NativeTables& run_native_tables() {
    static const NativeTables tables = [] {
        // This call completes the machine tables first if nobody has asked for them yet. The
        // dependency must stay one-way: calling back from there would re-enter a static that is
        // still being initialised.
        NativeTables t = machine_native_tables();
        const ClassBindings stand_ins[] = {kStandIns};
        if (auto bound = bind_natives(t, stand_ins); !bound)
            pennon::panic("the machine's stand-ins do not match the builtin library:\n" + bound.error().text());
        return t;
    }();
    return tables;
}

// A view of a constant array, valid for the whole run of the program. It is the same list
// machine_native_tables binds from, so a class added there shows up in both.
std::span<const ClassBindings> machine_natives() noexcept { return kMachineNatives; }

// Handed out for the caller to bind, since it is in neither the hooks nor the method constants
// defined below.
NativeMethod object_initializer() noexcept { return &object_init; }

}  // namespace pennon_core::avm2

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
// The address of a function is a constant, so this pointer and the hooks below are set before any
// start-up code runs, and tables built early already find them filled.
const NativeMethod String::get_length = &string_length;
}  // namespace pennon_core::avm2::natives

// The class hooks this library binds, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
// Calling and constructing share one handler, and its result is the value itself: `new Object(5)`
// is 5, not a wrapper around it. The primitive classes below are paired in the same way.
const NativeCallHandler Object::call_handler = &object_call;
const NativeCallHandler Object::custom_constructor = &object_call;
const NativeCallHandler String::call_handler = &string_call;
const NativeCallHandler String::custom_constructor = &string_call;
const NativeCallHandler Number::call_handler = &number_call;
const NativeCallHandler Number::custom_constructor = &number_call;
const NativeCallHandler int_::call_handler = &int_call;
const NativeCallHandler int_::custom_constructor = &int_call;
const NativeCallHandler uint_::call_handler = &uint_call;
const NativeCallHandler uint_::custom_constructor = &uint_call;
const NativeCallHandler Boolean::call_handler = &boolean_call;
const NativeCallHandler Boolean::custom_constructor = &boolean_call;
// Math gets a call handler only; no constructor hook is set for it here.
const NativeCallHandler Math::call_handler = &math_call;
// These classes are given the function that allocates their instances; calling or constructing
// them has no handler in this block.
const InstanceAllocator Date::allocator = &date_allocator;
const InstanceAllocator RegExp::allocator = &reg_exp_allocator;
const InstanceAllocator flash_utils_ByteArray::allocator = &byte_array_allocator;
const InstanceAllocator flash_system_ApplicationDomain::allocator = &application_domain_allocator;
}  // namespace pennon_core::avm2::natives
