#pragma once
// String's methods that take a pattern (a RegExp or a plain string): match,
// replace, search and split.
#include <span>

#include "core/avm2/native_tables.hpp"

namespace pennon_core::avm2::globals {

std::span<const HostMethod> string_pattern_host_methods();

}  // namespace pennon_core::avm2::globals
