#pragma once
// The global functions: escape, unescape, parseInt, parseFloat, trace (the
// class-100 table), isNaN, isFinite, updateAfterEvent and the NaN and
// Infinity getters.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/avm1/object.hpp"
#include "core/avm1/result.hpp"
#include "core/avm1/value.hpp"

namespace pennon_core::avm1::globals {

// ASnative(100, n): 0 escape, 1 unescape, 2 parseInt, 3 parseFloat, 4 trace.
Result<Value> escape(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> unescape(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> parse_int(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> parse_float(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> trace(Activation& activation, Object this_obj, std::span<const Value> args);

Result<Value> is_nan(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> is_finite(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> update_after_event(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> get_nan(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> get_infinity(Activation& activation, Object this_obj, std::span<const Value> args);
// getDepth of clips, buttons and text fields: the depth as scripts count it.
Result<Value> get_depth(Activation& activation, Object this_obj, std::span<const Value> args);

// The codecs and parseInt on their own.
std::string escape_internal(WStr text, bool use_codepage);
AvmString unescape_internal(Activation& activation, WStr text, bool use_codepage);
// radix: none when no radix argument was given.
double parse_int_internal(WStr text, std::optional<int32_t> radix);

}  // namespace pennon_core::avm1::globals
