#pragma once
// Host functions of the String, Array and Vector methods.
#include <span>

#include "core/avm2/native_tables.hpp"

namespace pennon_core::avm2 {

std::span<const HostMethod> library_host_methods();
// Vector.<T>(value): converts an array or another vector.
NativeCallHandler vector_call_handler() noexcept;

}  // namespace pennon_core::avm2
