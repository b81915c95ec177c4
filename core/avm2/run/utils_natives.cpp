#include "core/avm2/run/utils_natives.hpp"

#include <cmath>

#include "core/avm2/class.hpp"
#include "core/avm2/class_object.hpp"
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
    switch (v.kind()) {
        case Value::Kind::Undefined: return Value::string(fixed(cx, "void"));
        case Value::Kind::Null: return Value::string(fixed(cx, "null"));
        case Value::Kind::Bool: return Value::string(fixed(cx, "Boolean"));
        case Value::Kind::String: return Value::string(fixed(cx, "String"));
        case Value::Kind::Integer: return Value::string(fixed(cx, int_range(v.as_integer()) ? "int" : "Number"));
        case Value::Kind::Number: {
            const double d = v.as_number();
            return Value::string(fixed(cx, d == std::trunc(d) && int_range(d) ? "int" : "Number"));
        }
        case Value::Kind::Object: break;
    }
    const Object o = v.as_object();
    Class c = o.ptr->instance_class;
    if (o.kind == ObjectKind::ClassObject) c = static_cast<const ClassObjectData&>(*o.ptr).i_class;
    QName name = c->name;
    name.name = dollar_removed_name(cx.mc(), name.name);
    return Value::string(name.to_qualified_name(cx.mc()));
}

Error non_null(std::string_view name) { return Error::make(ErrorClass::TypeError, 2007, {WStr::from_latin1(name)}); }

// A name registered again moves to the new class.
Result<Value> register_class_alias(Context& cx, Value, std::span<const Value> args) {
    const ParametersExt p(args);
    const auto alias = p.try_get_string(0);
    if (!alias) return fail(non_null("aliasName"));
    const auto cls = p.try_get_object(1);
    if (!cls) return fail(non_null("classObject"));
    if (cls->kind != ObjectKind::ClassObject) return Value::undefined();
    const ClassObject co = ClassObject::from_ptr(static_cast<const ClassObjectData*>(cls->ptr.get()));
    auto& aliases = cx.machine->class_aliases;
    std::erase_if(aliases, [&](const auto& e) { return e.first.as_wstr() == alias->as_wstr(); });
    aliases.emplace_back(*alias, co);
    return Value::undefined();
}

Result<Value> get_class_by_alias(Context& cx, Value, std::span<const Value> args) {
    const auto alias = ParametersExt(args).try_get_string(0);
    if (!alias) return fail(non_null("aliasName"));
    if (auto c = class_by_alias(*cx.machine, alias->as_wstr())) return Value::object(as_object(*c));
    return fail(Error::make(ErrorClass::ReferenceError, 1014, {alias->as_wstr()}));
}

constexpr HostMethod kHosts[] = {
    {"flash.utils::getQualifiedClassName", &get_qualified_class_name},
    {"flash.net::registerClassAlias", &register_class_alias},
    {"flash.net::getClassByAlias", &get_class_by_alias},
};

}  // namespace

std::span<const HostMethod> utils_host_methods() noexcept { return kHosts; }

std::optional<ClassObject> class_by_alias(Avm2& m, WStr alias) {
    for (const auto& [name, cls] : m.class_aliases)
        if (name.as_wstr() == alias) return cls;
    return std::nullopt;
}

std::optional<AvmString> alias_by_class(Avm2& m, Class cls) {
    for (auto it = m.class_aliases.rbegin(); it != m.class_aliases.rend(); ++it)
        if (it->second->i_class == cls) return it->first;
    return std::nullopt;
}

}  // namespace pennon_core::avm2
