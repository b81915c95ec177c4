#include "core/avm2/run/utils_natives.hpp"

#include <cmath>

#include "core/avm2/class.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/parameters_ext.hpp"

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

constexpr HostMethod kHosts[] = {
    {"flash.utils::getQualifiedClassName", &get_qualified_class_name},
};

}  // namespace

std::span<const HostMethod> utils_host_methods() noexcept { return kHosts; }

}  // namespace pennon_core::avm2
