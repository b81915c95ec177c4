/*
 * Tests values against classes and converts them for typed stores. A null class means any type, so
 * every value passes unchanged. Builtin types are decided by the kind of the value; for other
 * classes an object's instance class is searched with class_is_a, which the test and the
 * conversion share. Objects bound for numeric or String classes are first made primitive by the
 * machine, and a value that fits no rule ends as TypeError 1034.
 */
#include "core/avm2/coerce.hpp"

#include <fmt/format.h>

#include <cmath>

#include "core/avm2/script_object.hpp"
#include "wstr/format.hpp"

namespace pennon_core::avm2 {

// The superclass chain is walked by identity. Interfaces are looked up only in c's own
// all_interfaces, not in its superclasses' lists, so inherited ones must be in that list to be
// found.
bool class_is_a(Class c, Class cls) {
    for (Class k = c; k; k = k->super_class)
        if (k == cls) return true;
    if (cls->is_interface() && c->all_interfaces)
        for (const Class& i : *c->all_interfaces)
            if (i == cls) return true;
    return false;
}

bool value_is_of_type(Value v, Class cls) {
    if (!cls) return true;
    if (cls->builtin_type) {
        switch (*cls->builtin_type) {
            case BuiltinType::Int:
                if (v.kind() == Value::Kind::Integer) return true;
                if (v.kind() == Value::Kind::Number) {
                    const double d = v.as_number();
                    // The type follows the value, not its storage: a Number holding 3.0 is an int,
                    // 3.5 is not. NaN fails because it differs from itself, and the infinities
                    // fail the range test.
                    return d == std::trunc(d) && d >= -2147483648.0 && d <= 2147483647.0;
                }
                return false;
            case BuiltinType::Uint:
                if (v.kind() == Value::Kind::Integer) return v.as_integer() >= 0;
                if (v.kind() == Value::Kind::Number) {
                    const double d = v.as_number();
                    // 4294967295.0 passes here but not as an int; -1 is an int but not a uint.
                    return d == std::trunc(d) && d >= 0 && d <= 4294967295.0;
                }
                return false;
            case BuiltinType::Number: return v.is_numeric();
            case BuiltinType::Boolean: return v.kind() == Value::Kind::Bool;
            case BuiltinType::Void: return v.is_undefined();
            // Primitives count as Object too; only null and undefined do not.
            case BuiltinType::Object: return !v.is_nullish();
            case BuiltinType::String: return v.is_string();
            case BuiltinType::ScriptGlobal: break;
        }
    }
    return v.is_object() && class_is_a(v.as_object().ptr->instance_class, cls);
}

Result<Value> coerce_to_type(Context& cx, Value v, Class cls) {
    if (!cls) return v;
    const ConvertContext conv{cx.strings, cx.swf_version};
    // An object stored as a number or a string converts through its valueOf or toString.
    if (v.is_object() && cls->builtin_type && cx.machine && cx.to_primitive) {
        const auto bt = *cls->builtin_type;
        if (bt == BuiltinType::Int || bt == BuiltinType::Uint || bt == BuiltinType::Number || bt == BuiltinType::String)
            v = PENNON_TRY(cx.to_primitive(*cx.machine, v, bt == BuiltinType::String));
    }
    // Without a machine (class loading) no object reaches these stores.
    const auto needs_calls = [] { return fail(Error::host("object conversion before calls exist")); };
    // The numeric and Boolean cases return from this switch, so null and undefined are converted
    // there and never reach the nullish rule below.
    if (cls->builtin_type) {
        switch (*cls->builtin_type) {
            case BuiltinType::Int:
                if (v.is_object()) return needs_calls();
                return Value::integer(coerce_to_i32(v, conv));
            case BuiltinType::Uint: {
                if (v.is_object()) return needs_calls();
                const uint32_t u = coerce_to_u32(v, conv);
                // Integer values are signed 32-bit, so the upper half of the uint range is kept as
                // a Number: 5 stays an Integer, 3000000000 becomes a Number.
                return u < 0x8000'0000u ? Value::integer(static_cast<int32_t>(u)) : Value::number(u);
            }
            case BuiltinType::Number:
                if (v.is_object()) return needs_calls();
                return Value::number(coerce_to_number(v, conv));
            case BuiltinType::Boolean: return Value::boolean(coerce_to_boolean(v));
            default: break;
        }
    }
    // This must come before the Object and String cases: undefined stored as Object becomes null,
    // and null stored as String stays null instead of turning into text.
    if (v.is_nullish()) return cls->builtin_type == BuiltinType::Void ? Value::undefined() : Value::null();
    if (cls->builtin_type == BuiltinType::Object) return v;
    if (cls->builtin_type == BuiltinType::String) {
        if (v.is_object()) return needs_calls();
        return Value::string(coerce_to_string(v, conv));
    }
    // An object of the class, a subclass or an implementing class passes through as the same
    // object; from here on the value is only described for the error.
    if (v.is_object() && class_is_a(v.as_object().ptr->instance_class, cls)) return v;
    WString what;
    // Strings are quoted in the message, objects are shown by their class name, and other values
    // by their text.
    if (v.is_string()) {
        what.push('"');
        what.push_str(v.as_string().as_wstr());
        what.push('"');
    } else if (v.is_object()) {
        what.push_str(v.as_object().ptr->instance_class->name.to_qualified_name(cx.mc()).as_wstr());
        what.push_utf8("@00000000000");
    } else {
        what.push_str(coerce_to_string(v, conv).as_wstr());
    }
    const WString to = WString::from_wstr(cls->name.to_qualified_name_err_message(cx.mc()).as_wstr());
    return fail(Error::make(ErrorClass::TypeError, 1034, {what.as_wstr(), to.as_wstr()}));
}

}  // namespace pennon_core::avm2
