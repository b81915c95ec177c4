#pragma once
// String's methods that take no pattern: fromCharCode, charAt, charCodeAt,
// concat, indexOf, lastIndexOf, localeCompare, slice, substr, substring and
// the case mappings. Substrings share the receiver's buffer.
#include <span>

#include "core/avm2/native_tables.hpp"

namespace pennon_core::avm2::globals {

std::span<const HostMethod> string_host_methods();

}  // namespace pennon_core::avm2::globals
