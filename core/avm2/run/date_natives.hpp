#pragma once
// Host functions of Date.
#include <span>

#include "core/avm2/native_tables.hpp"

namespace pennon_core::avm2 {

// Date(...) without new: the current time as text.
NativeCallHandler date_call_handler() noexcept;

}  // namespace pennon_core::avm2
