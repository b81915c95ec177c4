#pragma once
// What the class files of this folder share: argument reads, the stub log
// and the player services of the running update.
#include <span>
#include <string_view>

#include "core/avm1/activation.hpp"
#include "core/avm1/error.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/value.hpp"
#include "wstr/utf8.hpp"

namespace pennon_core::avm1::globals {

// Argument i, undefined when missing.
inline Value arg(std::span<const Value> args, size_t i) { return i < args.size() ? args[i] : Value(); }
// Present and not undefined.
inline bool given(std::span<const Value> args, size_t i) { return i < args.size() && !args[i].is_undefined(); }

// Records "AVM1 {class}.{member}()" once per player.
void stub_method(Activation& activation, std::string_view cls, std::string_view member);
void stub_constructor(Activation& activation, std::string_view cls);

// The UTF-8 text of a string, unpaired surrogates as U+FFFD.
inline std::string text_utf8(pennon_wstr::WStr s) { return pennon_wstr::WStrToUtf8(s).to_utf8_lossy().into_string(); }

// A Number without negative zero.
inline Value num(double n) { return Value::number(n == 0 ? 0.0 : n); }

}  // namespace pennon_core::avm1::globals
