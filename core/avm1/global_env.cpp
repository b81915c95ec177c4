// The global environments: the global object, Object, Function and Array
// with their prototypes, the global functions the machine needs so far, and
// the global scope.
#include "core/avm1/global_env.hpp"

#include <cmath>
#include <limits>

#include "core/avm1/activation.hpp"
#include "core/avm1/error.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/runtime.hpp"

namespace pennon_core::avm1 {

namespace {

using pennon_wstr::WStr;

Result<Value> global_trace(Activation& activation, Object, std::span<const Value> args) {
    const Value v = args.empty() ? Value() : args[0];
    std::string text = "undefined";
    if (!v.is_undefined()) {
        auto s = v.coerce_to_string(activation);
        if (!s) return std::unexpected(s.error());
        text = fmt::format("{}", *s);
    }
    if (activation.avm1) activation.avm1->emit_trace(text);
    return Value();
}

Result<Value> get_nan(Activation&, Object, std::span<const Value>) {
    return Value::number(std::numeric_limits<double>::quiet_NaN());
}
Result<Value> get_infinity(Activation&, Object, std::span<const Value>) {
    return Value::number(std::numeric_limits<double>::infinity());
}

AvmString name(pennon_gc::Mutation& mc, std::string_view s) { return AvmString::new_ascii_static(mc, s); }

}  // namespace

GlobalEnv GlobalEnv::create(pennon_gc::Mutation& mc, pennon_common::avm_string::StringContext&) {
    GlobalEnv env;
    constexpr uint16_t hidden = attr::DONT_ENUM | attr::DONT_DELETE;
    env.object_proto = Object::new_without_proto(mc);
    env.function_proto = Object::new_without_proto(mc);
    // The class bodies are filled by the library's natives; until then a
    // call does nothing and new makes a plain instance of the prototype.
    env.object_ctor = FunctionObject::build_class_object(mc, FunctionData::of_native(empty_native), env.function_proto,
                                                         env.object_proto, Value::object(env.object_proto), false);
    const Object function_ctor =
        FunctionObject::build_class_object(mc, FunctionData::of_native(empty_native), env.function_proto,
                                           env.function_proto, Value::object(env.object_proto), false);
    env.object_ctor.define_value(mc, name(mc, "constructor"), Value::object(function_ctor), hidden);
    function_ctor.define_value(mc, name(mc, "constructor"), Value::object(function_ctor), hidden);
    env.function_proto.define_value(mc, name(mc, "__proto__"), Value::object(env.object_proto), hidden);

    env.array_proto = Object::new_impl(mc, Value::object(env.object_proto), NativeObject::array());
    const Object array_ctor =
        FunctionObject::build_class_object(mc, FunctionData::of_native(empty_native), env.function_proto,
                                           env.array_proto, Value::object(function_ctor), false);

    env.global = Object::new_without_proto(mc);
    const Object fn_proto = env.function_proto;
    auto function = [&](NativeFunction f) {
        return FunctionObject::build(mc, FunctionData::of_native(f), Value::object(fn_proto), std::nullopt);
    };
    env.global.define_value(mc, name(mc, "Object"), Value::object(env.object_ctor), attr::DONT_ENUM);
    env.global.define_value(mc, name(mc, "Function"), Value::object(function_ctor), attr::DONT_ENUM | attr::VERSION_6);
    env.global.add_property(mc, name(mc, "NaN"), function(get_nan), std::nullopt, attr::DONT_ENUM);
    env.global.add_property(mc, name(mc, "Infinity"), function(get_infinity), std::nullopt, attr::DONT_ENUM);
    env.global.define_value(mc, name(mc, "Array"), Value::object(array_ctor), attr::DONT_ENUM);
    env.global.define_value(mc, name(mc, "trace"), Value::object(function(global_trace)), attr::DONT_ENUM);
    env.global_scope = Scope::make(mc, nullptr, ScopeKind::Global, env.global);
    return env;
}

Object make_array(Activation& activation, std::span<const Value> values) {
    std::optional<Value> proto;
    if (activation.avm1) {
        proto = Value::object(activation.avm1->env_for(activation.swf_version()).array_proto);
    } else if (auto global = activation.host().global_object(activation.swf_version())) {
        if (auto ctor = global->get_data(WStr::from_latin1("Array"), activation.swf_version());
            ctor && ctor->is_object())
            proto = ctor->get_object().get_data(WStr::from_latin1("prototype"), activation.swf_version());
    }
    const Object array = Object::new_impl(activation.gc(), proto, NativeObject::array());
    for (size_t i = 0; i < values.size(); ++i) (void)array.set_element(activation, static_cast<int32_t>(i), values[i]);
    array.set_length(activation.gc(), activation.swf_version(), static_cast<int32_t>(values.size()));
    return array;
}

}  // namespace pennon_core::avm1
