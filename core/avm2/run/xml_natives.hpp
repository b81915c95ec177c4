#pragma once
// Host functions of the XML and XMLList classes: their methods, the static
// settings, and the class entries (allocators, conversions, constructors).
#include <span>

#include "core/avm2/native_tables.hpp"

namespace pennon_core::avm2 {}  // namespace pennon_core::avm2
