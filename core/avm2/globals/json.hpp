#pragma once
// JSON's natives: parseCore (json_parse.cpp) and stringify
// (json_stringify.cpp).
#include <span>
#include <variant>

#include "core/avm2/globals/json_log.hpp"
#include "core/avm2/native_tables.hpp"
#include "core/avm2/value.hpp"

namespace pennon_core::avm2::globals {

NativeMethod json_parse_core() noexcept;
NativeMethod json_stringify() noexcept;
// The parse alone: the value, or where and why it failed (no log line).
std::variant<Value, json::Failure> json_parse_text(Context& cx, AvmString text);

}  // namespace pennon_core::avm2::globals
