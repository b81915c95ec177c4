#pragma once
// The flash.utils package functions that need no player.
#include <span>

#include "core/avm2/native_tables.hpp"

namespace pennon_core::avm2 {

std::span<const HostMethod> utils_host_methods() noexcept;

}  // namespace pennon_core::avm2
