#pragma once
// String's methods that take no pattern: fromCharCode, charAt, charCodeAt,
// concat, indexOf, lastIndexOf, localeCompare, slice, substr, substring and
// the case mappings. Substrings share the receiver's buffer.
#include <cstdint>
#include <optional>
#include <span>

#include "core/avm2/native_tables.hpp"
#include "wstr/common.hpp"

namespace pennon_core::avm2::globals {

// The first index at or after `from` where `needle` stands in `hay`.
std::optional<uint32_t> find_from(WStr hay, WStr needle, uint32_t from);

}  // namespace pennon_core::avm2::globals
