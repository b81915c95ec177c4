#pragma once
// Host functions of flash.system.ApplicationDomain.
#include <span>

#include "core/avm2/domain.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/native_tables.hpp"

namespace pennon_core::avm2 {

// The domain of the innermost running method outside the builtin library
// (the library's own functions run between the caller and the native).
Domain calling_domain(Context& cx);
// The class or global of a qualified name ("a.b::C" or "a.b.C") in the
// domain or its parents, "Vector.<T>" giving the specialised class;
// ReferenceError #1065 when nothing has the name.
Result<Value> defined_value_by_name(Context& cx, Domain d, WStr name);

}  // namespace pennon_core::avm2
