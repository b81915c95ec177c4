#pragma once
// Host functions of flash.utils.ByteArray.
#include <span>

#include "core/avm2/native_tables.hpp"

namespace pennon_core::avm2 {

std::span<const HostMethod> byte_array_host_methods() noexcept;

}  // namespace pennon_core::avm2
