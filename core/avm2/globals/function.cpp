/*
 * Implements the natives of Function objects: prototype, length, call, apply and the set-up of the
 * class. call and apply both end in call_value and differ in how they obtain the argument list.
 * Functions created here share one native body that returns undefined; one of them becomes
 * Function's prototype, and calling Function without arguments gives another. The set-up reads
 * Object's class object from the context, so that must exist first.
 */
#include "core/avm2/globals/function.hpp"

#include <string>
#include <vector>

#include "base/panic.hpp"
#include "core/avm2/array_object.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/native_tables.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/native_args.hpp"
#include "core/avm2/run/object_calls.hpp"

namespace pennon_core::avm2::globals {

namespace {

// Classes and functions keep their prototype in different data types, so the kind is tested before
// each cast. Anything else has none, which get_prototype reports as undefined.
std::optional<Object> prototype_of(Value self) {
    if (!self.is_object()) return std::nullopt;
    const Object o = self.as_object();
    if (o.kind == ObjectKind::ClassObject) return static_cast<const ClassObjectData*>(o.ptr.get())->prototype;
    if (o.kind == ObjectKind::FunctionObject) return static_cast<const FunctionObjectData*>(o.ptr.get())->prototype;
    return std::nullopt;
}

Result<Value> get_prototype(Context&, Value self, std::span<const Value>) {
    const auto p = prototype_of(self);
    return p ? Value::object(*p) : Value::undefined();
}

// A missing argument, or one that is no object, such as null or 5, clears the prototype; reading
// it afterwards gives undefined. A receiver that is no function is left alone without an error.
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

// Counts declared parameters, those with defaults included: function (a, b, c = 1) gives 3.
Result<Value> function_length(Context&, Value self, std::span<const Value>) {
    if (!self.is_object() || self.as_object().kind != ObjectKind::FunctionObject) return Value::undefined();
    const auto* f = static_cast<const FunctionObjectData*>(self.as_object().ptr.get());
    return Value::integer(static_cast<int32_t>(f->method->params.size()));
}

// The first argument is the receiver and the rest are passed on, so f.call(o, 1, 2) runs f on o
// with 1 and 2. The empty case is kept apart because subspan(1) on an empty span is undefined
// behaviour.
Result<Value> function_call_method(Context& cx, Value self, std::span<const Value> args) {
    const Value recv = args.empty() ? Value::null() : args[0];
    return call_value(machine(cx), self, recv, args.empty() ? args : args.subspan(1));
}

// Null, undefined or no list at all means a call without arguments; any other value that is no
// Array is TypeError #1116.
Result<Value> function_apply(Context& cx, Value self, std::span<const Value> args) {
    Avm2& m = machine(cx);
    const Value recv = args.empty() ? Value::null() : args[0];
    const Value list_value = args.size() > 1 ? args[1] : Value::undefined();
    std::vector<Value> list;
    if (!list_value.is_nullish()) {
        if (!list_value.is_object() || list_value.as_object().kind != ObjectKind::ArrayObject)
            return fail(type_error(1116, {}));
        const Object a = list_value.as_object();
        // The length is read once and the borrow ends with this statement, so the property reads
        // in the loop do not run under it.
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
            auto v = PENNON_TRY(get_property_value(m, list_value, Multiname::plain(pub, name)));
            list.push_back(v);
        }
    }
    return call_value(m, self, recv, list);
}

Result<Value> returns_nothing(Context&, Value, std::span<const Value>) { return Value::undefined(); }

// A new function whose body only returns.
Result<Value> create_dummy_function(Context& cx, Value, std::span<const Value>) {
    // No parameters are filled in, so the length of such a function is 0.
    MethodData d;
    d.is_native = true;
    d.native = &returns_nothing;
    d.resolved = true;
    d.unchecked = true;
    d.association = MethodData::Association::Free;
    const Method method = Method::make(cx.mc(), std::move(d));
    return Value::object(
        as_object(function_from_method(cx, method, machine(cx).builtin_outer, std::nullopt, ClassObject())));
}

// The receiver is the Function class: its prototype becomes an empty function
// that names Function as its constructor.
Result<Value> init_function_class(Context& cx, Value self, std::span<const Value>) {
    // A wrong receiver here is a fault in the host's own library and not a script error, hence the
    // panic.
    if (!self.is_object() || self.as_object().kind != ObjectKind::ClassObject)
        pennon::panic("_initFunctionClass called on something other than Function");
    const auto function = ClassObject::from_ptr(static_cast<const ClassObjectData*>(self.as_object().ptr.get()));
    cx.system_classes.function = function;
    auto dummy = create_dummy_function(cx, self, {});
    if (!dummy) return dummy;
    const Object proto = dummy->as_object();
    // Two different links are set: proto makes the new function inherit from Object's prototype,
    // while the prototype field below makes it what Function.prototype returns.
    proto.ptr.write(cx.mc()).proto = cx.object_class_object->prototype;
    function.write(cx.mc()).prototype = proto;
    set_prototype_constructor(cx, proto, as_object(function));
    return Value::undefined();
}

// Source text is not compiled: any argument is EvalError #1066. The constructor uses this handler
// too, so new Function("x") fails just as Function("x") does.
Result<Value> function_call(Context& cx, Value self, std::span<const Value> args) {
    if (!args.empty()) return fail(Error::make(ErrorClass::EvalError, 1066, {}));
    return create_dummy_function(cx, self, args);
}
}  // namespace
NativeCallHandler function_call_handler() noexcept { return &function_call; }

}  // namespace pennon_core::avm2::globals

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace globals;
// The full qualification is needed: within the initializer of a static member, a bare
// get_prototype would name the member itself.
const NativeMethod Class::get_prototype = &pennon_core::avm2::globals::get_prototype;
const NativeMethod Function::get_prototype = &pennon_core::avm2::globals::get_prototype;
const NativeMethod Function::set_prototype = &function_set_prototype;
const NativeMethod Function::get_length = &function_length;
const NativeMethod Function::AS3_call = &function_call_method;
const NativeMethod Function::AS3_apply = &function_apply;
const NativeMethod Function::_initFunctionClass = &init_function_class;
const NativeMethod Function::createDummyFunction = &create_dummy_function;
const NativeCallHandler Function::call_handler = &function_call;
const NativeCallHandler Function::custom_constructor = &function_call;
}  // namespace pennon_core::avm2::natives
