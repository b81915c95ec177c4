#pragma once
// The player's native tables: the machine's own, with the natives and class
// entries of every class file of this library bound by the declarations
// generated with the builtin library (builtin_bindings.hpp).
#include <expected>

#include "core/avm2/native_binding.hpp"
#include "core/avm2/native_tables.hpp"

namespace pennon_avm2_flash {

namespace avm2 = pennon_core::avm2;

// The machine's tables with this library's natives bound, checked: every
// native of the library bound exactly once.
std::expected<avm2::NativeTables, avm2::NativeBindingFault> bind_player_natives(const avm2::NativeTables& machine);

// Built once per process (the tables hold no player's state); a fault of the
// binding stops the program at the first call, naming every problem.
const avm2::NativeTables& flash_native_tables();

}  // namespace pennon_avm2_flash
