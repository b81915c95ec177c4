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
// buffer's longest string. A page and a tail not yet made whole stay so: as
// `s`, its page is compared; as the remembered one, it knows no prefix.
std::size_t known_prefix(std::optional<AvmString> old, AvmString s) noexcept;

// A whole page handed to a script, the first of a page buffer with room after
// it for a few paragraphs.
AvmString page_string(pennon_gc::Mutation& mc, pennon_wstr::WStr keep, pennon_wstr::WStr tail);
// The page after `old` (a page handed out before): its first `keep` units and
// then `tail`, written on in its buffer when that can hold it, else a new
// buffer twice as long, so that a page grown by appends costs its length.
AvmString next_page(pennon_gc::Mutation& mc, AvmString old, std::size_t keep, pennon_wstr::WStr tail);

}  // namespace pennon_display
