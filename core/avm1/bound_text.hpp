#pragma once
// Strings read from variables that text fields are bound to remember their
// text field, so that content for early players reading `v.scroll` or
// `v.maxscroll` of such a variable reaches the text field's own values.
#include <optional>

#include "core/avm1/value.hpp"

namespace pennon_core::avm1 {

class Activation;

// After a read of `name` from `from`: a string read through a text-field
// binding of a display object joins the activation's record (newest four).
void note_bound_text_read(Activation& a, const std::optional<Object>& from, WStr name, const Value& value);
// The text field's script object when `receiver` is a string of the record
// (by identity) and the member is scroll or maxscroll; none otherwise.
std::optional<Object> bound_text_field_object(Activation& a, const Value& receiver, WStr name);

}  // namespace pennon_core::avm1
