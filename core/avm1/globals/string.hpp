#pragma once
// The String class and the fast paths for members of primitive strings.
#include <optional>
#include <span>

#include "core/avm1/function.hpp"
#include "core/avm1/object.hpp"
#include "core/avm1/result.hpp"
#include "core/avm1/value.hpp"

namespace pennon_core::avm1::globals::string {

// A String method's work on the string ToString(this) gave.
using StringMethod = Result<Value> (*)(Activation& activation, AvmString s, std::span<const Value> args);

// The work of each prototype method, in the order of String's table, on a
// primitive string (no wrapper: a String object's ToString is its own
// string, so both give the same).
std::span<const StringMethod> direct_methods();

}  // namespace pennon_core::avm1::globals::string

namespace pennon_core::avm1 {

// Whether the global "String" and its "prototype" are still the
// environment's own.
bool has_original_string_wrapper(Activation& activation);
// "length" of a primitive string without boxing; none: box and look it up.
std::optional<Value> string_length(Activation& activation, AvmString s, AvmString name);
// String(v) of the environment's own String on one primitive: its text, as
// the function gives it, without the call; none: call it.
std::optional<Value> string_function_call(Activation& activation, const Value& callee, std::span<const Value> args);
// The work on primitive strings of the String method `name`, while the
// environment's own String, its prototype and that method are untouched;
// null: box and call generally.
globals::string::StringMethod string_method_work(Activation& activation, AvmString name);
// A call of an untouched String method on a primitive string, without
// boxing it; none: box and call generally.
std::optional<Result<Value>> call_string_method(Activation& activation, AvmString s, AvmString name,
                                                std::span<const Value> args);

}  // namespace pennon_core::avm1
