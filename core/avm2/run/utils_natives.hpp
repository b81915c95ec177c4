#pragma once
// The flash.utils and flash.net package functions that need no player, and
// the class aliases of registerClassAlias that AMF reads and writes use.
#include <optional>
#include <span>

#include "core/avm2/class_object.hpp"
#include "core/avm2/native_tables.hpp"

namespace pennon_core::avm2 {

struct Avm2;

// The class a value is described by: its class for an object (the class of
// a class for a class object), the system class of a primitive (integral
// Numbers of 29 bits are ints), the void and null classes for undefined
// and null (which may be absent).
Class class_of_value(Context& cx, Value v);
// The class registered under the alias, or none.
std::optional<ClassObject> class_by_alias(Avm2& m, WStr alias);
// The alias of the class (the latest registered for it), or none.
std::optional<AvmString> alias_by_class(Avm2& m, Class cls);

}  // namespace pennon_core::avm2
