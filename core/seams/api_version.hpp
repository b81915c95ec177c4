#pragma once
// The ActionScript 3 API version as the core passes it along: the AVM2 machine
// defines the values (core/avm2/api_version.hpp); the core only stores and
// compares them, so it does not include the machine.
#include <cstdint>

namespace pennon_core::avm2 {

// 0 is AllVersions.
enum class ApiVersion : std::uint8_t;

}  // namespace pennon_core::avm2
