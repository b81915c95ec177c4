#pragma once
// The native tables of a running machine: the builtin library's own entries
// and the host functions of natives.cpp.
#include <span>

#include "core/avm2/native_binding.hpp"
#include "core/avm2/native_tables.hpp"

namespace pennon_core::avm2 {

// The machine's own natives, what the player binds its natives beside.
const NativeTables& machine_native_tables();
// Those with stand-ins for the player's natives a machine without a player
// reaches (a Sprite's timeline children).
const NativeTables& run_native_tables();
// The generated tables of the classes whose natives the machine implements.
std::span<const ClassBindings> machine_natives() noexcept;
// Object's instance initialiser, bound natively (the library's body has a
// super call that Object, without a superclass, cannot make).
NativeMethod object_initializer() noexcept;

}  // namespace pennon_core::avm2
