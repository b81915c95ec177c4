#pragma once
// Conversions of values to classes, and type tests.
#include "core/avm2/class.hpp"
#include "core/avm2/context.hpp"

namespace pennon_core::avm2 {

// The value converted to the class (null: any), or TypeError #1034.
Result<Value> coerce_to_type(Context& cx, Value v, Class cls);
bool value_is_of_type(Value v, Class cls);
// The class or a superclass is `cls`, or `cls` is an interface it implements.
bool class_is_a(Class c, Class cls);

}  // namespace pennon_core::avm2
