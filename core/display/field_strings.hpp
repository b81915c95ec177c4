#pragma once
// The script strings a text field remembers as its whole text, its HTML text
// and the page a script last set, so that both script machines hand them
// back without a copy and know an extended one without comparing it.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/display/display_object.hpp"
#include "wstr/common.hpp"

namespace pennon_display {

enum class FieldString : std::uint8_t { Text, Html, Source };

// The string last remembered, while the field's layout generation is still
// the one it was remembered at.
std::optional<AvmString> remembered_field_string(const DisplayObject& field, FieldString which,
                                                 std::uint64_t generation);
void remember_field_string(pennon_gc::Mutation& mc, const DisplayObject& field, FieldString which,
                           std::uint64_t generation, AvmString s);

// A string that starts in the same buffer as a remembered one holds it as
// its prefix: strings never change, and appends only write past the end of a
// buffer's longest string.
std::size_t known_prefix(std::optional<AvmString> old, AvmString s) noexcept;

// A whole page handed to a script, with room after it for a few paragraphs:
// the script appending them appends in place. Each page of a script that
// grows one is a new string its run keeps, so the room is a small part of it.
AvmString page_string(pennon_gc::Mutation& mc, pennon_wstr::WStr keep, pennon_wstr::WStr tail);

}  // namespace pennon_display
