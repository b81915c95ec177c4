#pragma once
// Function's and Class's natives: prototype, length, call and apply, the
// empty function, and Function called or constructed.
#include <span>

#include "core/avm2/native.hpp"

namespace pennon_core::avm2::globals {

// Function() and new Function(): an empty function; with arguments #1066.
NativeCallHandler function_call_handler() noexcept;

}  // namespace pennon_core::avm2::globals
