#pragma once
// What most host functions start from: the machine their context runs in, and
// an argument the caller may have left out.
#include <cstddef>
#include <span>

#include "core/avm2/context.hpp"
#include "core/avm2/value.hpp"

namespace pennon_core::avm2 {

inline Avm2& machine(Context& cx) { return *cx.machine; }

// Undefined past the last argument given.
inline Value arg(std::span<const Value> args, std::size_t i) { return i < args.size() ? args[i] : Value::undefined(); }

}  // namespace pennon_core::avm2
