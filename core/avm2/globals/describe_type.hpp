#pragma once
// avmplus.describeTypeJSON: the class of a value (name, dynamism, bases,
// interfaces, variables, accessors, methods, constructor parameters and
// metadata) as plain Objects and Arrays. describeType's XML is built from it
// by the library.
#include <cstdint>
#include <span>

namespace pennon_core::avm2::globals {

namespace describe_flags {
inline constexpr uint32_t HIDE_NSURI_METHODS = 1;
inline constexpr uint32_t INCLUDE_BASES = 2;
inline constexpr uint32_t INCLUDE_INTERFACES = 4;
inline constexpr uint32_t INCLUDE_VARIABLES = 8;
inline constexpr uint32_t INCLUDE_ACCESSORS = 16;
inline constexpr uint32_t INCLUDE_METHODS = 32;
inline constexpr uint32_t INCLUDE_METADATA = 64;
inline constexpr uint32_t INCLUDE_CONSTRUCTOR = 128;
inline constexpr uint32_t INCLUDE_TRAITS = 256;
inline constexpr uint32_t USE_ITRAITS = 512;
inline constexpr uint32_t HIDE_OBJECT = 1024;
}  // namespace describe_flags

}  // namespace pennon_core::avm2::globals
