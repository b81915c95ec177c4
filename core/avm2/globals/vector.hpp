#pragma once
// The natives of the four Vector classes and the call handler of their
// specialisations (`Vector.<T>(value)`).
#include <span>

#include "core/avm2/native.hpp"

namespace pennon_core::avm2::globals {

NativeCallHandler vector_call_handler() noexcept;

}  // namespace pennon_core::avm2::globals
