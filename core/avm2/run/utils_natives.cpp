#include "core/avm2/run/utils_natives.hpp"

#include <cmath>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/class.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/run/domain_natives.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/parameters_ext.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm2 {
namespace {

AvmString fixed(Context& cx, const char* name) { return cx.strings.intern_wstr(WStr::from_latin1(name)).as_string(); }

// Integers and integral Numbers of 29 bits are ints, the rest Numbers.
bool int_range(double d) noexcept { return d >= -268435456.0 && d <= 268435455.0; }

// The class of a value by its qualified name, "package::Name" or "Name".
Result<Value> get_qualified_class_name(Context& cx, Value, std::span<const Value> args) {
    const Value v = ParametersExt(args).get_value(0);
    Class c = class_of_value(cx, v);
    if (v.is_object() && v.as_object().kind == ObjectKind::ClassObject)
        c = static_cast<const ClassObjectData&>(*v.as_object().ptr).i_class;
    // Here a negative zero is integral.
    if (v.kind() == Value::Kind::Number && v.as_number() == 0) c = cx.class_defs.int_;
    if (!c) return Value::string(fixed(cx, v.is_null() ? "null" : "void"));
    QName name = c->name;
    name.name = dollar_removed_name(cx.mc(), name.name);
    return Value::string(name.to_qualified_name(cx.mc()));
}

// The superclass's name as it is written ("$" kept); null at the root.
Result<Value> get_qualified_superclass_name(Context& cx, Value, std::span<const Value> args) {
    const Value v = ParametersExt(args).get_value(0);
    Class c = class_of_value(cx, v);
    if (v.is_object() && v.as_object().kind == ObjectKind::ClassObject)
        c = static_cast<const ClassObjectData&>(*v.as_object().ptr).i_class;
    if (!c || !c->super_class) return Value::null();
    return Value::string(c->super_class->name.to_qualified_name(cx.mc()));
}

Result<Value> get_definition_by_name(Context& cx, Value, std::span<const Value> args) {
    const auto name = ParametersExt(args).try_get_string(0);
    if (!name) return fail(Error::make(ErrorClass::ArgumentError, 1507, {WStr::from_latin1("name")}));
    return defined_value_by_name(cx, calling_domain(cx), name->as_wstr());
}

Error non_null(std::string_view name) { return Error::make(ErrorClass::TypeError, 2007, {WStr::from_latin1(name)}); }

// The registrations in order stand for both tables: an alias names the class
// it was last registered for, a class the alias it was last registered
// under while that alias still names it (see alias_by_class).
Result<Value> register_class_alias(Context& cx, Value, std::span<const Value> args) {
    const ParametersExt p(args);
    const auto alias = p.try_get_string(0);
    if (!alias) return fail(non_null("aliasName"));
    const auto cls = p.try_get_object(1);
    if (!cls) return fail(non_null("classObject"));
    if (cls->kind != ObjectKind::ClassObject) return Value::undefined();
    const ClassObject co = ClassObject::from_ptr(static_cast<const ClassObjectData*>(cls->ptr.get()));
    auto& aliases = cx.machine->class_aliases;
    // The same pair again only moves to the end.
    std::erase_if(aliases, [&](const auto& e) { return e.second == co && e.first.as_wstr() == alias->as_wstr(); });
    aliases.emplace_back(*alias, co);
    return Value::undefined();
}

Result<Value> get_class_by_alias(Context& cx, Value, std::span<const Value> args) {
    const auto alias = ParametersExt(args).try_get_string(0);
    if (!alias) return fail(non_null("aliasName"));
    if (auto c = class_by_alias(*cx.machine, alias->as_wstr())) return Value::object(as_object(*c));
    return fail(Error::make(ErrorClass::ReferenceError, 1014, {alias->as_wstr()}));
}
}  // namespace
Class class_of_value(Context& cx, Value v) {
    switch (v.kind()) {
        case Value::Kind::Undefined: return cx.class_defs.void_;
        case Value::Kind::Null: return cx.class_defs.null_;
        case Value::Kind::Bool: return cx.class_defs.boolean;
        case Value::Kind::String: return cx.class_defs.string;
        case Value::Kind::Integer: return int_range(v.as_integer()) ? cx.class_defs.int_ : cx.class_defs.number;
        case Value::Kind::Number: {
            const double d = v.as_number();
            // Bit-exact: -0 is a Number.
            const bool integral = d == std::trunc(d) && int_range(d) && !(d == 0 && std::signbit(d));
            return integral ? cx.class_defs.int_ : cx.class_defs.number;
        }
        case Value::Kind::Object: break;
    }
    return v.as_object().ptr->instance_class;
}

std::optional<ClassObject> class_by_alias(Avm2& m, WStr alias) {
    for (auto it = m.class_aliases.rbegin(); it != m.class_aliases.rend(); ++it)
        if (it->first.as_wstr() == alias) return it->second;
    return std::nullopt;
}

// A class whose alias has moved on to another class has none: written under
// it, its objects would read back as the other class. Its older aliases are
// no fallback, since the later registration replaced them.
std::optional<AvmString> alias_by_class(Avm2& m, Class cls) {
    for (auto it = m.class_aliases.rbegin(); it != m.class_aliases.rend(); ++it) {
        if (it->second->i_class != cls) continue;
        const auto now = class_by_alias(m, it->first.as_wstr());
        if (now && (*now)->i_class == cls) return it->first;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace pennon_core::avm2

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
const NativeMethod flash_utils_getQualifiedClassName::call = &get_qualified_class_name;
const NativeMethod flash_utils_getQualifiedSuperclassName::call = &get_qualified_superclass_name;
const NativeMethod flash_utils_getDefinitionByName::call = &get_definition_by_name;
const NativeMethod flash_net_registerClassAlias::call = &register_class_alias;
const NativeMethod flash_net_getClassByAlias::call = &get_class_by_alias;
}  // namespace pennon_core::avm2::natives
