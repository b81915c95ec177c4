#pragma once
// The String class and the fast paths for members of primitive strings.
#include <optional>
#include <span>

#include "core/avm1/function.hpp"
#include "core/avm1/object.hpp"
#include "core/avm1/result.hpp"
#include "core/avm1/value.hpp"

namespace pennon_core::avm1::globals::string {

Result<Value> function(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> constructor(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> from_char_code(Activation& activation, Object this_obj, std::span<const Value> args);

// A String method's work on the string ToString(this) gave.
using StringMethod = Result<Value> (*)(Activation& activation, AvmString s, std::span<const Value> args);

// The prototype's members in declaration order, with their natives and the
// same work for a primitive string (no wrapper: a String object's ToString is
// its own string, so both give the same).
struct Member {
    const char* name;
    NativeFunction native;
    StringMethod direct;
};
std::span<const Member> prototype_members();

}  // namespace pennon_core::avm1::globals::string

namespace pennon_core::avm1 {

// Whether the global "String" and its "prototype" are still the
// environment's own.
bool has_original_string_wrapper(Activation& activation);
// "length" of a primitive string without boxing; none: box and look it up.
std::optional<Value> string_length(Activation& activation, AvmString s, AvmString name);
// A call of an untouched String method on a primitive string, without
// boxing it; none: box and call generally.
std::optional<Result<Value>> call_string_method(Activation& activation, AvmString s, AvmString name,
                                                std::span<const Value> args);

}  // namespace pennon_core::avm1
