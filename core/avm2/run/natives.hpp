#pragma once
// The native tables of a running machine: the builtin library's own entries
// and the host functions of natives.cpp.
#include "core/avm2/native_tables.hpp"

namespace pennon_core::avm2 {

const NativeTables& run_native_tables();
// Object's instance initialiser, bound natively (the library's body has a
// super call that Object, without a superclass, cannot make).
NativeMethod object_initializer() noexcept;

}  // namespace pennon_core::avm2
