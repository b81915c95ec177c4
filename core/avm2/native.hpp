#pragma once
// The host functions the builtin library binds: native methods, call
// handlers and custom constructors (receiver and arguments in, a value or an
// error out) and instance allocators. The context stands in for the calling
// activation until the interpreter exists.
#include <span>

#include "core/avm2/error.hpp"
#include "gc/gc.hpp"

namespace pennon_core::avm2 {

struct Context;
struct ClassObjectData;

using NativeMethod = Result<Value> (*)(Context& cx, Value receiver, std::span<const Value> args);
using NativeCallHandler = NativeMethod;
using InstanceAllocator = Result<Object> (*)(Context& cx, pennon_gc::Gc<ClassObjectData> cls);

}  // namespace pennon_core::avm2
