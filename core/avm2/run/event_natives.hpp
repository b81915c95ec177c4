#pragma once
// The host functions of flash.events.EventDispatcher and flash.events.Event.
#include <span>

#include "core/avm2/native_tables.hpp"

namespace pennon_core::avm2 {

std::span<const HostMethod> event_host_methods() noexcept;

}  // namespace pennon_core::avm2
