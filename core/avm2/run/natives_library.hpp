#pragma once
// Host functions of String's split and toString, Boolean's methods and
// Dictionary's initialiser (Array and Vector are in globals/).
#include <span>

#include "core/avm2/native_tables.hpp"

namespace pennon_core::avm2 {

std::span<const HostMethod> library_host_methods();

}  // namespace pennon_core::avm2
