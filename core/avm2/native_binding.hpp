#pragma once
// How a library binds the builtin library's natives: builtin_bindings.hpp
// declares, per class, one host function constant per native and the table
// of them by method index; the library that implements a class defines the
// constants and hands the class's table here. The player's tables are then
// checked once: every native bound exactly once, no host left null.
#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "core/avm2/native.hpp"

namespace pennon_core::avm2 {

struct NativeTables;

struct NativeBinding {
    uint32_t method_index;
    const NativeMethod* host;  // a class's constant, read when the tables are built
};
using ClassBindings = std::span<const NativeBinding>;

// A fault of the build the binding found: every problem, one a line.
struct NativeBindingFault {
    std::string problems;
};

// Binds the classes' natives. A method the library does not declare native,
// a native bound twice (by these classes or before), or a null host is a fault.
std::expected<void, NativeBindingFault> bind_natives(NativeTables& tables, std::span<const ClassBindings> classes);

// Every native the library declares has a host function.
std::expected<void, NativeBindingFault> check_every_native_bound(const NativeTables& tables);

}  // namespace pennon_core::avm2
