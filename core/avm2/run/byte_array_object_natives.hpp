#pragma once
// Host functions of flash.utils.ByteArray that move script values (readObject,
// writeObject) and the compare-and-swap members.
#include <span>

#include "core/avm2/native_tables.hpp"

namespace pennon_core::avm2 {

std::span<const HostMethod> byte_array_object_host_methods() noexcept;

}  // namespace pennon_core::avm2
