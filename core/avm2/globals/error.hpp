#pragma once
// Error's natives: the message of a number and the stack trace; Error
// called as a function constructs.
#include <span>

#include "core/avm2/native.hpp"

namespace pennon_core::avm2::globals {

NativeCallHandler error_call_handler() noexcept;

}  // namespace pennon_core::avm2::globals
