/*
 * Implements the natives behind Object's property queries, prototype test and default text. The
 * property natives turn their name argument into a string and then branch on the receiver: XML and
 * proxy objects have their own lookups, other objects the general one, and primitives are answered
 * from their class or refused. Two of the natives ignore the receiver and take the object as their
 * first argument. object_text is the one function here open to other callers.
 */
#include "core/avm2/globals/object.hpp"

#include <string>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/native_tables.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/native_args.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/run/proxy_ops.hpp"
#include "core/avm2/run/xml_object.hpp"
#include "core/avm2/script_object.hpp"

namespace pennon_core::avm2::globals {

namespace {

// A name given as a string carries no namespace, so it is looked up as public, at the root's
// version.
Multiname public_name(Context& cx, AvmString s) {
    return Multiname::plain(Namespace::make_public(cx.mc(), cx.strings.common().empty(), cx.root_version),
                            cx.strings.intern(s));
}

// The test starts at the value itself; primitives continue in their class's
// prototype.
Result<Value> is_prototype_of(Context& cx, Value self, std::span<const Value> args) {
    const Value v = arg(args, 0);
    if (!self.is_object() || v.is_nullish()) return Value::boolean(false);
    std::optional<Object> c =
        v.is_object() ? std::optional<Object>(v.as_object()) : primitive_prototype(machine(cx), v);
    // Compares identity along the chain, so an object counts as its own prototype here. An empty
    // start, or the end of the chain, gives false.
    for (; c; c = c->ptr->proto)
        if (*c == self.as_object()) return Value::boolean(true);
    return Value::boolean(false);
}

Result<Value> has_own_property(Context& cx, Value self, std::span<const Value> args) {
    // Converted before the receiver is examined, so a failing conversion is reported even when the
    // receiver is null.
    auto name = PENNON_TRY(to_string_full(machine(cx), arg(args, 0)));
    const Multiname n = public_name(cx, name);
    if (self.is_object()) {
        const Object o = self.as_object();
        if (o.kind == ObjectKind::XmlObject || o.kind == ObjectKind::XmlListObject)
            return Value::boolean(xml_has_property(machine(cx), o, n));
        if (o.kind == ObjectKind::ProxyObject) {
            // The proxy gets the plain string rather than the multiname, and its answer can be an
            // error, which is passed on.
            auto r = PENNON_TRY(proxy_has_own_property(machine(cx), o, name));
            return Value::boolean(r);
        }
        // The avm2:: prefix matters: the bare name would find this native first.
        return Value::boolean(avm2::has_own_property(o, n));
    }
    if (self.is_nullish()) return Value::boolean(false);
    // A primitive owns the public instance traits of its class.
    const VTable vt = value_vtable(machine(cx), self);
    return Value::boolean(vt && vt->shape->trait_map.get_for_multiname(n).has_value());
}

Result<Value> property_is_enumerable(Context& cx, Value self, std::span<const Value> args) {
    // Unlike has_own_property, this returns before the name is converted, so a primitive receiver
    // never triggers that conversion.
    if (!self.is_object()) return Value::boolean(false);
    auto name = PENNON_TRY(to_string_full(machine(cx), arg(args, 0)));
    return Value::boolean(avm2::property_is_enumerable(self.as_object(), name));
}

// _setPropertyIsEnumerable(o, name, isEnum), the arguments already coerced.
Result<Value> set_property_is_enumerable(Context& cx, Value, std::span<const Value> all) {
    const Value self = arg(all, 0);
    // Drops the object so that args[0] is the name and args[1] the flag; subspan(1) on an empty
    // span would be undefined.
    const std::span<const Value> args = all.empty() ? all : all.subspan(1);
    auto name = PENNON_TRY(to_string_full(machine(cx), arg(args, 0)));
    if (!self.is_object()) {
        // The class is only for the error text: int and uint values are reported under Number,
        // null and undefined under Object.
        const Class cls = self.kind() == Value::Kind::Bool ? cx.class_defs.boolean
                          : self.is_string()               ? cx.class_defs.string
                          : self.is_numeric()              ? cx.class_defs.number
                                                           : cx.object_class;
        return fail(make_reference_error(cx, 1056, public_name(cx, name), cls));
    }
    const Object o = self.as_object();
    // Dictionaries ignore the request without an error.
    if (o.kind == ObjectKind::DictionaryObject) return Value::undefined();
    // A call without the flag marks the property enumerable.
    const bool flag = args.size() < 2 || coerce_to_boolean(args[1]);
    // Changes only a dynamic property the object already has; for any other name the call does
    // nothing and creates nothing.
    if (get_own_dynamic_property(o, name)) set_local_property_is_enumerable(cx.mc(), o, name, flag);
    return Value::undefined();
}

Result<Value> to_string(Context& cx, Value, std::span<const Value> args) { return object_text(cx, arg(args, 0)); }
}  // namespace

Value object_text(Context& cx, Value v) {
    WString out = WString::from_utf8("[object ");
    if (v.is_object()) {
        const Object o = v.as_object();
        // The kind is what makes each static_cast below valid, so test it before reading the
        // derived data. A function whose number is 12 gives "[object Function-12]".
        if (o.kind == ObjectKind::FunctionObject) {
            out.push_utf8("Function-" + std::to_string(static_cast<const FunctionObjectData*>(o.ptr.get())->number));
        } else if (o.kind == ObjectKind::ClassObject) {
            const auto* c = static_cast<const ClassObjectData*>(o.ptr.get());
            // Replaces the prefix written above, since a class object reads "[class Name]" and is
            // named after the class it stands for, not after its own type.
            out = WString::from_utf8("[class ");
            out.push_str(dollar_removed_name(cx.mc(), c->i_class->name.name).as_wstr());
        } else {
            out.push_str(dollar_removed_name(cx.mc(), o.ptr->instance_class->name.name).as_wstr());
        }
    } else if (v.is_nullish()) {
        out.push_utf8(v.is_null() ? "Null" : "Undefined");
    } else {
        // Whatever is neither Boolean nor String counts as a number here, so an int also gives
        // "[object Number]".
        out.push_utf8(v.kind() == Value::Kind::Bool ? "Boolean" : v.is_string() ? "String" : "Number");
    }
    out.push(']');
    return Value::string(AvmString::make(cx.mc(), std::move(out)));
}
}  // namespace pennon_core::avm2::globals

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace globals;
// _setPropertyIsEnumerable and _toString expect the object as an argument; the other three work on
// the receiver.
const NativeMethod Object::_setPropertyIsEnumerable = &set_property_is_enumerable;
const NativeMethod Object::AS3_hasOwnProperty = &has_own_property;
const NativeMethod Object::AS3_propertyIsEnumerable = &property_is_enumerable;
const NativeMethod Object::AS3_isPrototypeOf = &is_prototype_of;
const NativeMethod Object::_toString = &to_string;
}  // namespace pennon_core::avm2::natives
