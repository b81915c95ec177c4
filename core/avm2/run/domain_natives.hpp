#pragma once
// Host functions of flash.system.ApplicationDomain.
#include <span>

#include "core/avm2/native_tables.hpp"

namespace pennon_core::avm2 {

std::span<const HostMethod> domain_host_methods() noexcept;

}  // namespace pennon_core::avm2
